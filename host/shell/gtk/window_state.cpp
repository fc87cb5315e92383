#include "host/shell/gtk/window_state.hpp"

#include <cctype>
#include <string>

#include "host/shell/gtk/glib_owner.hpp"

namespace tovanel::shell {
namespace {

facilities::MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model != nullptr ? model : "",
          {area.x * scale, area.y * scale},
          {area.width * scale, area.height * scale},
          static_cast<double>(scale)};
}

std::optional<std::string> theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) {
    return std::nullopt;
  }
  gboolean prefer_dark = FALSE;
  gchar* raw = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &raw,
               nullptr);
  const GText name(raw);
  std::string lower = name ? name.get() : "";
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return prefer_dark || lower.find("dark") != std::string::npos ? "dark" : "light";
}

} // namespace

facilities::WindowState read_window_state(GtkWindow* window) {
  facilities::WindowState state;
  GtkWidget* widget = GTK_WIDGET(window);
  const int scale = gtk_widget_get_scale_factor(widget);
  state.scale_factor = scale;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  state.inner_size = {width * scale, height * scale};
  state.outer_size = state.inner_size;
  state.decorated = gtk_window_get_decorated(window);
  state.resizable = gtk_window_get_resizable(window);
  state.visible = gtk_widget_get_visible(widget);
  state.theme = theme();
  if (GdkWindow* gdk = gtk_widget_get_window(widget); gdk != nullptr) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    state.inner_position = {x * scale, y * scale};
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    state.outer_position = {frame.x * scale, frame.y * scale};
    state.outer_size = {frame.width * scale, frame.height * scale};
    const GdkWindowState flags = gdk_window_get_state(gdk);
    state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  }
  return state;
}

std::optional<facilities::MonitorInfo> window_monitor(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr) {
    return std::nullopt;
  }
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  if (monitor == nullptr) {
    return std::nullopt;
  }
  return describe(monitor);
}

std::optional<facilities::MonitorInfo> primary_monitor(GtkWindow* window) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window)));
  if (monitor == nullptr) {
    return std::nullopt;
  }
  return describe(monitor);
}

std::vector<facilities::MonitorInfo> all_monitors(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  std::vector<facilities::MonitorInfo> monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    monitors.push_back(describe(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

} // namespace tovanel::shell
