#include "host/app/window_platform.hpp"
#include "host/shell/folder_opener.hpp"
#include "host/shell/launcher.hpp"

namespace tovanel::app {

Result<WindowPlatform> window_platform() {
  // The window and its web view start COM themselves.
  return WindowPlatform{shell::open_link, shell::desktop_folder_shell()};
}

} // namespace tovanel::app
