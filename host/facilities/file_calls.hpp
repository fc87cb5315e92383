#pragma once
// The system calls of the Files facility, one form per platform
// (posix/file_calls.cpp, windows/file_calls.cpp). Each takes a path
// that the scope has already admitted, and none follows a link at the path's
// last component: a link swapped in after the scope check cannot lead a read
// or a write elsewhere. Failures read
// "{what} `{path}`: {system text} (os error {number})", the number being the
// system's own (errno, or the Windows error code).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::facilities {

struct FolderEntry {
  std::string name; // UTF-8
  std::string path; // UTF-8: the folder's path and the name
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false; // a link or junction, whatever it points to
};

Result<std::string> read_file_bytes(const std::filesystem::path& path);
/// Creates the file or replaces its contents.
Result<void> write_file_bytes(const std::filesystem::path& path, std::string_view bytes);
/// The folder's entries in no particular order, "." and ".." left out.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);
/// True when there is an entry of that name, a link to nothing included.
bool entry_exists(const std::filesystem::path& path);

/// "{what} `{path}`: {reason}".
Error file_failure(std::string_view what, const std::filesystem::path& path,
                   std::string_view reason);

} // namespace tovanel::facilities
