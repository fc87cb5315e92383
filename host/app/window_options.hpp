#pragma once
// The window's settings, taken from the host's configuration.
#include "host/config/host_config.hpp"
#include "host/shell/main_window.hpp"

namespace tovanel::app {

shell::WindowOptions window_options(const config::HostConfig& config);

} // namespace tovanel::app
