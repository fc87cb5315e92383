#include "host/app/console_facilities.hpp"

#include "host/shell/launcher.hpp"

namespace tovanel::app {

std::unique_ptr<facilities::FacilityRouter> console_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host) {
  // The configuration's facility table decides which modules and operations are open.
  facilities::FacilitySettings settings = facilities::facility_settings(config);
  return std::make_unique<facilities::FacilityRouter>(
      facilities::console_modules(settings, host, shell::launch_detached),
      std::move(settings.access));
}

} // namespace tovanel::app
