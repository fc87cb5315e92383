#pragma once
// The development backend: serves the console to an ordinary browser over
// HTTP on 127.0.0.1 and carries command messages and the host's scripts
// between the browser's tabs and the same command channel the window uses.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/common/result.hpp"
#include "host/facilities/host_port.hpp"
#include "host/shell/page_resource.hpp"

namespace tovanel::shell {

/// Receives one command message from a tab. `reply_to` runs a script in that
/// tab (and survives a reload of it); main thread only.
using TabMessageHandler = std::function<void(
    std::string_view text, const std::function<void(const std::string&)>& reply_to)>;

class BrowserBridge final : public facilities::HostPort {
public:
  /// Listens on 127.0.0.1:`port` (0 picks a free port) on the GLib main loop.
  static Result<std::unique_ptr<BrowserBridge>> start(std::uint16_t port, ResourceHandler resources,
                                                      TabMessageHandler messages);
  ~BrowserBridge() override;
  BrowserBridge(const BrowserBridge&) = delete;
  BrowserBridge& operator=(const BrowserBridge&) = delete;

  /// The address to open in a browser, with the token that its first request
  /// turns into the browser's cookie: "http://127.0.0.1:1420/?token=…". Every
  /// request without that cookie is refused.
  std::string url() const;
  std::uint16_t port() const;

  /// Runs `script` in every tab the bridge has served.
  void run_script(const std::string& script) override;
  /// The bridge cannot see the browser's window: a default state with zero
  /// sizes, and no monitors.
  facilities::WindowState window_state() const override;
  std::optional<facilities::MonitorInfo> current_monitor() const override;
  std::optional<facilities::MonitorInfo> primary_monitor() const override;
  std::vector<facilities::MonitorInfo> available_monitors() const override;
  /// The WebKitGTK library's, as the desktop window reports it.
  std::string shell_version() const override;

  struct Impl;

private:
  explicit BrowserBridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

} // namespace tovanel::shell
