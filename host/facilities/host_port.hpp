#pragma once
// What the facilities need from the shell that shows the console (the desktop
// window or the browser bridge): running a script in the page, reading the
// window's state and naming the web view's version. Each backend implements
// it; all calls come from the main thread.
#include <optional>
#include <string>
#include <vector>

namespace tovanel::facilities {

struct Position {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct MonitorInfo {
  std::string name;
  Position position; // physical pixels
  Size size;         // physical pixels
  double scale_factor = 1.0;
};

struct WindowState {
  double scale_factor = 1.0;
  Position inner_position; // physical pixels
  Position outer_position;
  Size inner_size;
  Size outer_size;
  bool fullscreen = false;
  bool maximized = false;
  bool decorated = true;
  bool resizable = true;
  bool visible = true;
  std::optional<std::string> theme; // "light" or "dark" when known
};

class HostPort {
public:
  virtual ~HostPort() = default;
  /// Runs the script in the console page.
  virtual void run_script(const std::string& script) = 0;
  virtual WindowState window_state() const = 0;
  virtual std::optional<MonitorInfo> current_monitor() const = 0;
  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::vector<MonitorInfo> available_monitors() const = 0;
  /// The version of the web view showing the page (App > getShellVersion).
  virtual std::string shell_version() const = 0;
};

} // namespace tovanel::facilities
