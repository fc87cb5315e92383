#pragma once
// The console's one window: a native window whose system web view shows the
// console from the backend's private origin, under the page core
// (page_core.hpp), to which each backend hands its native events. Each
// platform has its backend (WebKitGTK on Linux, WebView2 on Windows); the
// program sees only this.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"
#include "host/config/page_background.hpp"
#include "host/facilities/host_port.hpp"
#include "host/shell/main_thread.hpp"
#include "host/shell/page_core.hpp"

namespace tovanel::shell {

struct WindowSettings {
  std::string label;
  std::string title;
  int width = 0; // inner size, logical pixels
  int height = 0;
  bool resizable = true;
  bool decorated = true;
  bool in_taskbar = true;
  bool takes_focus = true;
  int icon_size = 0;                     // the icon is icon_size x icon_size pixels
  std::vector<std::uint8_t> icon_rgba;   // 4 bytes a pixel, rows top to bottom; may be empty
  config::Rgb background{255, 255, 255}; // window and web view until the page paints
};

struct WindowOptions {
  WindowSettings window;
  std::string start_page; // the embedded page shown first, e.g. "index.html"
  std::string data_dir;   // the web view's profile: local storage, cookies, cache
  /// Lets a WebDriver session drive the window (tests only); closing the
  /// session closes the window.
  bool automation = false;
};

class MainWindow final : public facilities::HostPort {
public:
  /// Opens the window and starts loading the start page. The platform's
  /// window system must be ready (app::window_platform).
  static Result<std::unique_ptr<MainWindow>>
  open(const WindowOptions& options, ResourceHandler resources, MessageHandler messages);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void run_script(const std::string& script) override;
  facilities::WindowState window_state() const override;
  std::optional<facilities::MonitorInfo> current_monitor() const override;
  std::optional<facilities::MonitorInfo> primary_monitor() const override;
  std::vector<facilities::MonitorInfo> available_monitors() const override;
  std::string shell_version() const override;

  /// Queues tasks for this window's thread from any thread. The poster may
  /// outlive the window; what it posts once the window is closing is dropped.
  TaskPoster main_thread_poster() const;

  /// Runs the event loop until the window is closed; fails when the web
  /// view cannot be set up, its browser process ends, or the page's process
  /// fails again soon after it was reloaded for a failure
  /// (page_failure_rule.hpp).
  Result<void> run();

  struct Impl;

private:
  explicit MainWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

} // namespace tovanel::shell
