#include <gtk/gtk.h>

#include "host/app/window_platform.hpp"
#include "host/shell/folder_opener.hpp"
#include "host/shell/launcher.hpp"

namespace tovanel::app {

Result<WindowPlatform> window_platform() {
  // GTK is given no arguments: the program reads no command line.
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"cannot open a display: GTK failed to initialise"};
  }
  return WindowPlatform{shell::open_link, shell::desktop_folder_shell()};
}

} // namespace tovanel::app
