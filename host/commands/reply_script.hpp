#pragma once
// The scripts the host runs in the page to answer a call or report a bad message.
//
// A value reaches the page as JSON.parse of its JSON text, so the page gets
// exactly what JSON.parse gives for that JSON: a member named "__proto__" is
// an own member like any other, and objects and arrays have their usual
// prototypes. The text is pure ASCII (U+2028 and U+2029 cannot end a line)
// and invalid UTF-8 is replaced instead of throwing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/json.hpp"

namespace tovanel::commands {

/// The script expression that gives `value` in the page:
/// JSON.parse('...') with the ASCII JSON text in a single-quoted string.
std::string script_value(const Json& value);

/// The length of script_value(value), counted without building it.
std::size_t script_value_size(const Json& value);

/// Calls window[function_name] with `value`, or writes `missing` to the page's
/// console as a warning when the page has no such function.
std::string page_call_script(std::string_view function_name, const Json& value,
                             std::string_view missing);

/// Calls window["_" + handle] with `value`, or warns in the console when the
/// page no longer has that function (it was reloaded while the call ran).
std::string reply_script(std::uint32_t handle, const Json& value);

/// Writes `text` to the page's console as an error.
std::string console_error_script(std::string_view text);

} // namespace tovanel::commands
