#pragma once
// "Fs": files inside the application's local data folder only.
//   readFile {path} -> array of bytes      readTextFile {path} -> text
//   writeFile {path, contents: text or array of bytes} -> null
//   readDir {path} -> [{name, path, isDirectory, isFile, isSymlink}]
//   exists {path} -> boolean
// A relative path is taken inside the data folder; the folders given as
// excluded (the web view's profile) are outside the scope. Copying, renaming,
// removing and creating folders are not open.
//
// Calls run on a few background threads of the facility's own, as Http's
// requests do, so a large file never holds the window's thread; answers may
// come back in another order than the calls. What an answer may cost is
// bounded as Http's replies are (response_record.hpp): readFile refuses a file
// of more than kMaxReplyValues bytes (one value a byte), readTextFile one
// whose text would take more than kMaxReplyScript of script, both checked on
// the file's size before anything is read: "the file `{path}` is too large for
// the page: ...". writeFile refuses contents of more than kMaxReplyScript
// bytes, more than a read could give back.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/commands/table_facility.hpp"
#include "host/facilities/scoped_path.hpp"
#include "host/http/worker_pool.hpp"

namespace tovanel::facilities {

class FilesFacility final : public commands::TableFacility<FilesFacility, commands::Answer> {
public:
  static constexpr std::size_t kWorkers = 4;

  explicit FilesFacility(std::filesystem::path data_folder,
                         std::vector<std::filesystem::path> excluded = {});
  /// Answers the calls still waiting, then joins the workers.
  ~FilesFacility() override;
  FilesFacility(const FilesFacility&) = delete;
  FilesFacility& operator=(const FilesFacility&) = delete;

  static Operations operations();

  /// Runs a call's Work on one of the facility's workers.
  void post(commands::Work work, commands::ReplyFn reply);

private:
  using About = commands::Outcome (*)(const ScopedEntry& entry, const Json& message);
  /// The Work of a call about the entry the message's `path` names: the
  /// scope, too, is resolved on the worker.
  commands::Answer on_entry(const Json& message, ScopeUse use, About about);
  /// The message's `path`, inside the scope.
  Result<ScopedEntry> in_scope(const Json& message, ScopeUse use) const;

  const std::filesystem::path data_folder_;
  const std::vector<std::filesystem::path> excluded_;
  std::unique_ptr<http::WorkerPool> pool_; // last: its workers use the members above
};

} // namespace tovanel::facilities
