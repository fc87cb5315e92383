#pragma once
// The facilities of the Windows program: the console's facility router, the
// same modules and texts as on Linux, with links opened by Windows' shell.
#include <memory>

#include "host/config/host_config.hpp"
#include "host/facilities/facility_router.hpp"
#include "host/facilities/host_port.hpp"

namespace tovanel::app {

/// `host` is the window showing the page and must outlive the router.
std::unique_ptr<facilities::FacilityRouter> windows_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host);

} // namespace tovanel::app
