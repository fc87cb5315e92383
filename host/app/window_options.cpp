#include "host/app/window_options.hpp"

namespace tovanel::app {

shell::WindowOptions window_options(const config::HostConfig& config) {
  const config::MainWindowConfig& w = config.main_window;
  shell::WindowOptions options;
  options.window.label = w.label;
  options.window.title = w.title;
  options.window.width = w.width;
  options.window.height = w.height;
  options.window.resizable = w.resizable;
  options.window.decorated = w.decorated;
  options.window.in_taskbar = w.in_taskbar;
  options.window.takes_focus = w.takes_focus;
  options.window.background = w.background;
  if (w.icon.width == w.icon.height) {
    options.window.icon_size = w.icon.width;
    options.window.icon_rgba.assign(w.icon.rgba.begin(), w.icon.rgba.end());
  }
  options.start_page = w.start_page;
  options.data_dir = config.data_folders.web_view_data;
  return options;
}

} // namespace tovanel::app
