#pragma once
// The scripts the host runs in the page to answer a call or report a bad message.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/json.hpp"

namespace tovanel::commands {

/// JSON text that is safe to place in a script: pure ASCII (so U+2028 and
/// U+2029 cannot end a line), invalid UTF-8 replaced instead of throwing.
std::string script_json(const Json& value);

/// Calls window["_" + handle] with `value`, or warns in the console when the
/// page no longer has that function (it was reloaded while the call ran).
std::string reply_script(std::uint32_t handle, const Json& value);

/// Writes `text` to the page's console as an error.
std::string console_error_script(std::string_view text);

} // namespace tovanel::commands
