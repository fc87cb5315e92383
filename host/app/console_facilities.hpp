#pragma once
// The facilities the page may call, shared by both programs.
#include <memory>

#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/facilities/host_port.hpp"

namespace tovanel::app {

/// The dispatcher for facility messages on the command channel; `host` is the
/// shell showing the page and must outlive it.
std::unique_ptr<facilities::FacilityRouter> console_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host);

} // namespace tovanel::app
