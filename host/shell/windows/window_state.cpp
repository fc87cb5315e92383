#include "host/shell/windows/window_state.hpp"

#include <shellscalingapi.h>

#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {
namespace {

bool same_area(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The monitor's own DPI (its scale setting), as a per-monitor aware program
// sees it; 96 when the system cannot tell.
UINT monitor_dpi(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) {
    return 96;
  }
  return x;
}

std::optional<DWORD> apps_use_light_theme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status = ::RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS ? std::optional<DWORD>(value) : std::nullopt;
}

} // namespace

facilities::WindowState window_state_of(const WindowFacts& facts) {
  facilities::WindowState state;
  state.outer_position = {facts.outer.left, facts.outer.top};
  state.outer_size = {facts.outer.right - facts.outer.left, facts.outer.bottom - facts.outer.top};
  state.inner_position = {facts.client_origin.x, facts.client_origin.y};
  state.inner_size = {facts.client.right - facts.client.left,
                      facts.client.bottom - facts.client.top};
  state.scale_factor = facts.dpi > 0 ? facts.dpi / 96.0 : 1.0;
  state.decorated = (facts.style & WS_CAPTION) == WS_CAPTION;
  state.resizable = (facts.style & WS_THICKFRAME) != 0;
  state.maximized = facts.zoomed;
  state.visible = facts.visible;
  state.fullscreen = !state.decorated && !facts.zoomed && same_area(facts.outer, facts.monitor);
  if (facts.apps_use_light_theme) {
    state.theme = *facts.apps_use_light_theme != 0 ? "light" : "dark";
  }
  return state;
}

facilities::MonitorInfo monitor_of(const std::wstring& device, const RECT& area, UINT dpi) {
  return {to_utf8(device),
          {area.left, area.top},
          {area.right - area.left, area.bottom - area.top},
          dpi > 0 ? dpi / 96.0 : 1.0};
}

facilities::MonitorInfo read_monitor(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(monitor, &info);
  return monitor_of(info.szDevice, info.rcMonitor, monitor_dpi(monitor));
}

WindowFacts read_window_facts(HWND window) {
  WindowFacts facts;
  ::GetWindowRect(window, &facts.outer);
  ::GetClientRect(window, &facts.client);
  ::ClientToScreen(window, &facts.client_origin);
  facts.style = ::GetWindowLongPtrW(window, GWL_STYLE);
  facts.zoomed = ::IsZoomed(window) != FALSE;
  facts.visible = ::IsWindowVisible(window) != FALSE;
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  if (::GetMonitorInfoW(monitor, &info)) {
    facts.monitor = info.rcMonitor;
    facts.dpi = monitor_dpi(monitor);
  }
  facts.apps_use_light_theme = apps_use_light_theme();
  return facts;
}

std::vector<facilities::MonitorInfo> read_all_monitors() {
  std::vector<facilities::MonitorInfo> all;
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<facilities::MonitorInfo>*>(list)->push_back(
            read_monitor(monitor));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

} // namespace tovanel::shell::win32
