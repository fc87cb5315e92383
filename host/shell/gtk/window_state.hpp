#pragma once
// Reading a GTK window's state and the monitors, in physical pixels: the
// Linux readers of host/shell/window_state.hpp.
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "host/facilities/host_port.hpp"

namespace tovanel::shell {

facilities::WindowState read_window_state(GtkWindow* window);

/// The monitor showing most of the window, the primary one, and all of them.
std::optional<facilities::MonitorInfo> window_monitor(GtkWindow* window);
std::optional<facilities::MonitorInfo> primary_monitor(GtkWindow* window);
std::vector<facilities::MonitorInfo> all_monitors(GtkWindow* window);

} // namespace tovanel::shell
