#pragma once
// "Fs": files inside the application's local data folder only.
//   readFile {path} -> array of bytes      readTextFile {path} -> text
//   writeFile {path, contents: text or array of bytes} -> null
//   readDir {path} -> [{name, path, isDirectory, isFile, isSymlink}]
//   exists {path} -> boolean
// A relative path is taken inside the data folder; the folders given as
// excluded (the web view's profile) are outside the scope. Copying, renaming,
// removing and creating folders are not open.
#include <filesystem>
#include <vector>

#include "host/facilities/immediate_facility.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {

class FilesFacility final : public ImmediateFacility<FilesFacility> {
public:
  explicit FilesFacility(std::filesystem::path data_folder,
                         std::vector<std::filesystem::path> excluded = {});
  static Operations operations();

private:
  /// The message's `path`, inside the scope.
  Result<std::filesystem::path> in_scope(const nlohmann::json& message, ScopeUse use) const;

  std::filesystem::path data_folder_;
  std::vector<std::filesystem::path> excluded_;
};

} // namespace tovanel::facilities
