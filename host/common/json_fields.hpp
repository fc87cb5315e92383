#pragma once
// Reading the members of what the page sends, with the decoder's error texts
// ("missing field `url`", "`url`: invalid type: integer `5`, expected a string").
// Commands, the HTTP facility and the other facilities all read through here,
// from the page's messages as they arrive (the order-keeping Json).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel {

/// The member `name` of `object`, or null when it is absent or `object` is no object.
const Json* find_member(const Json& object, std::string_view name);

/// `value` as a string, or the decoder's description of the mismatch
/// ("invalid type: integer `5`, expected a string").
Result<std::string> string_value(const Json& value);

/// `value` as an unsigned 32-bit number (a handle), or the description of the mismatch.
Result<std::uint32_t> u32_value(const Json& value);

/// The member `name` of `object` as a string; absent or another type is an error.
Result<std::string> string_field(const Json& object, std::string_view name);

/// Like string_field, but an absent or null member gives nullopt.
Result<std::optional<std::string>> optional_string_field(const Json& object, std::string_view name);

/// The member `name` as an unsigned 32-bit number (a handle).
Result<std::uint32_t> u32_field(const Json& object, std::string_view name);

/// The member `name` as a positive number of seconds (fractions allowed), in
/// milliseconds; absent or null gives nullopt. Very long spans are capped.
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const Json& object,
                                                                        std::string_view name);

/// How a JSON decoder describes a value of the wrong type, e.g.
/// "invalid type: integer `5`, expected a string".
std::string invalid_type(const Json& found, std::string_view expected);

/// "missing field `{name}`"
std::string missing_field(std::string_view name);

/// "`{name}`: {description}"
std::string field_error(std::string_view name, std::string_view description);

/// "`{name}`: " followed by the decoder's description of the mismatch.
std::string wrong_type(std::string_view name, const Json& found, std::string_view expected);

} // namespace tovanel
