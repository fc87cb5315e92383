#include "host/app/console_facilities.hpp"

namespace tovanel::app {

std::unique_ptr<facilities::FacilityRouter> console_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host,
                                                               facilities::Launcher launcher) {
  facilities::FacilitySettings settings = facilities::facility_settings(config);
  return std::make_unique<facilities::FacilityRouter>(
      facilities::console_modules(settings, host, std::move(launcher)), std::move(settings.access));
}

} // namespace tovanel::app
