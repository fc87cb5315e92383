#pragma once
// The system calls of the Files facility, one form per platform
// (posix/file_calls.cpp, windows/file_calls.cpp). Each takes an entry that
// the scope has already admitted and opens that very entry once, then reads
// or writes through what it opened: no link at the last component is
// followed, and a folder on the way swapped for a link after the scope's
// check fails the call (Linux: opened from the root's descriptor with no link
// followed, ELOOP; Windows: the handle's final path must be the admitted one,
// else ERROR_STOPPED_ON_SYMLINK, 681). Failures read
// "{what} `{path}`: {system text} (os error {number})", the number being the
// system's own (errno, or the Windows error code).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {

struct FolderEntry {
  std::string name; // UTF-8
  std::string path; // UTF-8: the folder's path and the name
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false; // a link or junction, whatever it points to
};

struct FileBytes {
  std::string bytes;
  bool over = false; // the file holds more than the bytes asked for; `bytes` is empty
};

/// The file's bytes, when it holds at most `most`: its size is checked before
/// anything is read, and no more than `most` + 1 bytes are ever read (a file
/// that grows meanwhile).
Result<FileBytes> read_file_bytes(const ScopedEntry& file, std::size_t most);
/// Creates the file or replaces its contents.
Result<void> write_file_bytes(const ScopedEntry& file, std::string_view bytes);
/// The folder's entries in no particular order, "." and ".." left out.
Result<std::vector<FolderEntry>> list_folder(const ScopedEntry& folder);
/// True when there is an entry of that name, a link to nothing included.
bool entry_exists(const ScopedEntry& entry);

/// "{what} `{path}`: {reason}".
Error file_failure(std::string_view what, const std::filesystem::path& path,
                   std::string_view reason);

} // namespace tovanel::facilities
