#include "host/commands/open_directory.hpp"

namespace tovanel::commands {

Reply open_directory(const std::string& path, const FolderShell& shell) {
  const std::string failed = "Failed to open directory: ";
  auto folder = folder_path(path, shell.style);
  if (!folder) {
    return Reply::failure(failed + folder.error());
  }
  // A file given here would be opened by its own program, a script run.
  if (shell.kind_of(folder.value()) == PathKind::Other) {
    return Reply::failure(failed + "not a folder");
  }
  auto shown = shell.show(folder.value());
  if (!shown) {
    return Reply::failure(failed + shown.error());
  }
  return Reply::success(nullptr);
}

} // namespace tovanel::commands
