#pragma once
// The JSON message the page posts for every command and facility call.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel::commands {

struct CommandMessage {
  std::string cmd;
  std::uint32_t callback = 0; // handle of the page's success function
  std::uint32_t error = 0;    // handle of the page's error function
  Json body;                  // the whole object, members in page order; arguments are read by name
};

/// Reads one posted message: a JSON object with a string `cmd` and unsigned
/// 32-bit `callback` and `error`, nested no deeper than kMaxJsonDepth. The
/// error text is meant for the page's console.
Result<CommandMessage> parse_command_message(std::string_view text);

} // namespace tovanel::commands
