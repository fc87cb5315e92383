#pragma once
// The browser bridge's command line: `console-bridge [--port N]`.
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::app {

inline constexpr std::uint16_t kDefaultBridgePort = 1420;

/// The port to listen on (0: any free port), or a usage error.
Result<std::uint16_t> parse_bridge_port(const std::vector<std::string>& args);

} // namespace tovanel::app
