/*
 * Reads the port from `--port N` or `--port=N`; the last one given wins, no arguments give the
 * default, and the first bad argument ends with an error.
 */
#include "host/app/bridge_arguments.hpp"

#include <charconv>

namespace tovanel::app {

Result<std::uint16_t> parse_bridge_port(const std::vector<std::string>& args) {
  std::uint16_t port = kDefaultBridgePort;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--port") {
      if (i + 1 == args.size()) {
        return Error{"--port needs a value"};
      }
      value = args[++i];
    } else if (arg.starts_with("--port=")) {
      value = arg.substr(7);
    } else {
      return Error{"unknown argument `" + arg + "`"};
    }
    unsigned parsed = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
    // from_chars stops at the first character that is no digit, so `80x` fails on ptr. Parsing
    // into the wider unsigned lets 65536 be refused instead of wrapping to 0.
    if (value.empty() || ec != std::errc() || ptr != end || parsed > 65535) {
      return Error{"invalid port `" + value + "`: expected a number from 0 to 65535"};
    }
    port = static_cast<std::uint16_t>(parsed);
  }
  return port;
}

} // namespace tovanel::app
