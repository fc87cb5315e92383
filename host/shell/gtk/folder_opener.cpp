#include "host/shell/gtk/folder_opener.hpp"

#include <filesystem>
#include <system_error>

#include <gio/gio.h>

#include "host/shell/gtk/glib_owner.hpp"

namespace tovanel::shell {

Result<void> show_folder(const std::string& folder) {
  // A C string ends at the first NUL: the desktop would get a shorter path.
  if (folder.find('\0') != std::string::npos) {
    return Error{"NUL character in path"};
  }
  GError* raw = nullptr;
  GText uri(g_filename_to_uri(folder.c_str(), nullptr, &raw));
  gboolean started = FALSE;
  if (uri) {
    // The handler is chosen for folders, not from what the path holds today.
    ObjectRef<GAppInfo> app(g_app_info_get_default_for_type("inode/directory", FALSE));
    if (app) {
      GList uris{uri.get(), nullptr, nullptr};
      started = g_app_info_launch_uris(app.get(), &uris, nullptr, &raw);
    } else {
      started = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
    }
  }
  const ErrorRef error(raw);
  if (!started) {
    return Error{error_message(error, "no program shows folders")};
  }
  return {};
}

commands::PathKind local_path_kind(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    return commands::PathKind::Missing;
  }
  return std::filesystem::is_directory(status) ? commands::PathKind::Directory
                                               : commands::PathKind::Other;
}

commands::FolderShell desktop_folder_shell() {
  return {commands::PathStyle::Posix, local_path_kind, show_folder};
}

} // namespace tovanel::shell
