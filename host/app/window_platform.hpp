#pragma once
// The part of the window program that differs between platforms: readying
// the window system, opening links and showing folders. Everything else
// about starting the console is the same everywhere (window_main.cpp).
#include "host/commands/open_directory.hpp"
#include "host/common/result.hpp"
#include "host/facilities/shell_facility.hpp"

namespace tovanel::app {

struct WindowPlatform {
  facilities::LinkOpener open_link;   // for the Shell facility
  commands::FolderShell folder_shell; // for "open_directory"
};

/// Readies the platform's window system for the main window; fails with the
/// text the run ends with (no display, for one).
Result<WindowPlatform> window_platform();

} // namespace tovanel::app
