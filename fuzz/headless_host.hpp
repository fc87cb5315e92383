#pragma once
// The facilities' view of the shell when there is no window: scripts for the
// page are dropped, the window state is the default one and the shell is
// "headless". For programs that drive the facility router without a desktop.
#include "host/facilities/host_port.hpp"

namespace tovanel::hostile {

class HeadlessHost final : public facilities::HostPort {
public:
  void run_script(const std::string&) override {}
  facilities::WindowState window_state() const override { return {}; }
  std::optional<facilities::MonitorInfo> current_monitor() const override { return {}; }
  std::optional<facilities::MonitorInfo> primary_monitor() const override { return {}; }
  std::vector<facilities::MonitorInfo> available_monitors() const override { return {}; }
  std::string shell_version() const override { return "headless"; }
};

} // namespace tovanel::hostile
