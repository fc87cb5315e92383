#pragma once
// The facilities the page may call, shared by every program.
#include <memory>

#include "host/config/host_config.hpp"
#include "host/facilities/console_modules.hpp"
#include "host/facilities/host_port.hpp"

namespace tovanel::app {

/// The dispatcher for facility messages on the command channel; `host` is the
/// shell showing the page and must outlive it. `launcher` opens links
/// (xdg-open on Linux, the shell's open verb on Windows). The configuration's
/// facility table decides which modules and operations are open.
std::unique_ptr<facilities::FacilityRouter> console_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host,
                                                               facilities::Launcher launcher);

} // namespace tovanel::app
