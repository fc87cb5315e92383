#pragma once
// The `open_directory` command: shows a folder in the desktop's file manager.
#include <functional>
#include <string>
#include <string_view>

#include "host/commands/facility_interface.hpp"
#include "host/commands/folder_path.hpp"
#include "host/common/result.hpp"

namespace tovanel::commands {

/// How this platform shows a folder: the shape of its absolute paths, what
/// lies at a path, and handing a checked folder path to the file manager
/// without waiting for it.
struct FolderShell {
  PathStyle style = PathStyle::Posix;
  std::function<PathKind(const std::string& path)> kind_of;
  std::function<Result<void>(const std::string& folder)> show;
};

/// Shows the folder `path` and replies null. A path that is not an absolute
/// local folder path (see folder_path), or that names something other than a
/// folder, is refused with "Failed to open directory: " and the reason; a
/// folder that does not exist is the file manager's affair and still
/// succeeds. A launch failure replies "Failed to open directory: " and the
/// system's description.
Reply open_directory(const std::string& path, const FolderShell& shell);

} // namespace tovanel::commands
