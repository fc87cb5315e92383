#include "host/app/windows_facilities.hpp"

#include "host/shell/win32/link_opener.hpp"

namespace tovanel::app {

std::unique_ptr<facilities::FacilityRouter> windows_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host) {
  // The configuration's facility table decides which modules and operations are open.
  return std::make_unique<facilities::FacilityRouter>(config, host, shell::win32::open_link);
}

} // namespace tovanel::app
