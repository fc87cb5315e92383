#pragma once
// Reading the members of a facility message, with the decoder's error texts
// ("missing field `url`", "`url`: invalid type: integer `5`, expected a string").
// Each reader takes both kinds of JSON value: the host's order-keeping Json,
// and nlohmann::json for facilities that have no use for member order.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/common/json.hpp"
#include "host/common/result.hpp"

namespace tovanel::http {

/// The member `name` of `object` as a string; absent or another type is an error.
Result<std::string> string_field(const Json& object, std::string_view name);
Result<std::string> string_field(const nlohmann::json& object, std::string_view name);

/// Like string_field, but an absent or null member gives nullopt.
Result<std::optional<std::string>> optional_string_field(const Json& object, std::string_view name);
Result<std::optional<std::string>> optional_string_field(const nlohmann::json& object,
                                                         std::string_view name);

/// The member `name` as an unsigned 32-bit number (a handle).
Result<std::uint32_t> u32_field(const Json& object, std::string_view name);
Result<std::uint32_t> u32_field(const nlohmann::json& object, std::string_view name);

/// The member `name` as a positive number of seconds (fractions allowed), in
/// milliseconds; absent or null gives nullopt. Very long spans are capped.
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const Json& object,
                                                                        std::string_view name);
Result<std::optional<std::chrono::milliseconds>>
optional_seconds_field(const nlohmann::json& object, std::string_view name);

/// "missing field `{name}`"
std::string missing_field(std::string_view name);

/// "`{name}`: {description}"
std::string field_error(std::string_view name, std::string_view description);

/// "`{name}`: " followed by the decoder's description of the mismatch.
std::string wrong_type(std::string_view name, const nlohmann::json& found,
                       std::string_view expected);
std::string wrong_type(std::string_view name, const Json& found, std::string_view expected);

} // namespace tovanel::http
