#pragma once
// The facilities of the Windows program: the HTTP facility, which the
// console uses. The other modules (files, paths, application information,
// events, notifications, window state) have no Windows form yet and are
// refused as not enabled: the router holds only the HTTP facility.
#include <memory>

#include "host/commands/facility.hpp"
#include "host/config/host_config.hpp"

namespace tovanel::app {

std::unique_ptr<commands::FacilityDispatcher> windows_facilities(const config::HostConfig& config);

} // namespace tovanel::app
