#pragma once
// Reading a Win32 window's state and the monitors, in physical pixels: the
// Windows readers of host/shell/window_state.hpp. The Win32 calls only gather
// facts; what they mean is decided by the plain functions below, which the
// tests call with facts of their own.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/facilities/host_port.hpp"

namespace tovanel::shell::win32 {

/// What Win32 reports about a window.
struct WindowFacts {
  RECT outer{};                              // GetWindowRect: screen coordinates
  RECT client{};                             // GetClientRect: client coordinates
  POINT client_origin{};                     // the client area's top left on the screen
  LONG_PTR style = 0;                        // GWL_STYLE
  bool zoomed = false;                       // IsZoomed
  bool visible = false;                      // IsWindowVisible
  RECT monitor{};                            // the area of the monitor showing most of the window
  UINT dpi = 96;                             // that monitor's
  std::optional<DWORD> apps_use_light_theme; // the user's setting, when there is one
};

/// The window's state: decorated with a caption, resizable with a sizing
/// border, fullscreen when it has no caption and covers its monitor exactly,
/// the scale factor from the monitor's DPI (96 is 1.0), the theme "light" or
/// "dark" from the user's setting (unknown without one).
facilities::WindowState window_state_of(const WindowFacts& facts);

/// A monitor's description: its device name, area and scale factor.
facilities::MonitorInfo monitor_of(const std::wstring& device, const RECT& area, UINT dpi);

WindowFacts read_window_facts(HWND window);
facilities::MonitorInfo read_monitor(HMONITOR monitor);
std::vector<facilities::MonitorInfo> read_all_monitors();

} // namespace tovanel::shell::win32
