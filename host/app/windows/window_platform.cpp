#include "host/app/window_platform.hpp"
#include "host/shell/windows/folder_opener.hpp"
#include "host/shell/windows/launcher.hpp"

namespace tovanel::app {

Result<WindowPlatform> window_platform() {
  // The window and its web view start COM themselves.
  return WindowPlatform{shell::win32::open_link, shell::win32::explorer_folder_shell()};
}

} // namespace tovanel::app
