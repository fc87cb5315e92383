/*
 * Reads one named member of a JSON object as a string, an unsigned 32-bit number or a span of
 * time, and returns either the value or an Error whose text names the member. The public overloads
 * at the end forward to templates written once for both JSON types. Those templates look the
 * member up through member, check its type before reading it, and build their texts with
 * missing_field, wrong_type and field_error.
 */
#include "host/http/json_fields.hpp"

#include <cmath>
#include <limits>

#include "host/commands/command_message.hpp"

namespace tovanel::http {

// Texts are appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
// chains of operator+ that start with a short literal.
std::string missing_field(std::string_view name) {
  std::string out = "missing field `";
  out.append(name).append("`");
  return out;
}

std::string field_error(std::string_view name, std::string_view description) {
  std::string out = "`";
  out.append(name).append("`: ").append(description);
  return out;
}

std::string wrong_type(std::string_view name, const nlohmann::json& found,
                       std::string_view expected) {
  return field_error(name, commands::invalid_type(found, expected));
}

std::string wrong_type(std::string_view name, const Json& found, std::string_view expected) {
  return field_error(name, commands::invalid_type(found, expected));
}

namespace {

// Gives a pointer into object, valid as long as object is neither changed nor destroyed. Something
// that is not an object counts as having no members, so a required reader answers "missing field"
// and an optional one nullopt.
template <class J> const J* member(const J& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

template <class J> Result<std::string> read_string(const J& object, std::string_view name) {
  const auto* v = member(object, name);
  if (v == nullptr) {
    return Error{missing_field(name)};
  }
  if (!v->is_string()) {
    return Error{wrong_type(name, *v, "a string")};
  }
  return v->template get<std::string>();
}

template <class J>
Result<std::optional<std::string>> read_optional_string(const J& object, std::string_view name) {
  const auto* v = member(object, name);
  if (v == nullptr || v->is_null()) {
    return std::optional<std::string>{};
  }
  if (!v->is_string()) {
    return Error{wrong_type(name, *v, "a string")};
  }
  return std::optional<std::string>{v->template get<std::string>()};
}

template <class J> Result<std::uint32_t> read_u32(const J& object, std::string_view name) {
  const auto* v = member(object, name);
  if (v == nullptr) {
    return Error{missing_field(name)};
  }
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // A number parsed from text such as 5 is stored unsigned, one built from a C++ int is stored
  // signed, so both kinds are tried.
  if (v->is_number_unsigned() && v->template get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(v->template get<std::uint64_t>());
  }
  // is_number_integer is true for unsigned values too, so 4294967296 gets here after failing the
  // first test and is refused by the same bound. The sign is checked before the cast to unsigned,
  // which would turn -1 into a huge number.
  if (v->is_number_integer() && v->template get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(v->template get<std::int64_t>()) <= kMax) {
    return static_cast<std::uint32_t>(v->template get<std::int64_t>());
  }
  return Error{wrong_type(name, *v, "an unsigned 32-bit integer")};
}

template <class J>
Result<std::optional<std::chrono::milliseconds>> read_optional_seconds(const J& object,
                                                                       std::string_view name) {
  using Out = std::optional<std::chrono::milliseconds>;
  const auto* v = member(object, name);
  if (v == nullptr || v->is_null()) {
    return Out{};
  }
  if (!v->is_number()) {
    return Error{wrong_type(name, *v, "a number of seconds")};
  }
  const double seconds = v->template get<double>();
  // NaN compares false with 0, so the sign test alone would let it through.
  if (!std::isfinite(seconds) || seconds <= 0) {
    return Error{field_error(name, "invalid value: `" + v->dump() +
                                       "`, expected a positive number of seconds")};
  }
  // A day is far beyond any request this console makes; the cap keeps the
  // value inside what the transfer library takes.
  constexpr double kMaxMs = 24.0 * 3600 * 1000;
  // Rounding up keeps a tiny positive span from becoming 0 ms: 0.0001 s gives 0.1, then 1. The cap
  // comes before the cast, because converting a double beyond the range of int64_t is undefined;
  // 1e10 s becomes 86400000 ms.
  const double ms = std::min(std::ceil(seconds * 1000), kMaxMs);
  return Out{std::chrono::milliseconds(static_cast<std::int64_t>(ms))};
}

} // namespace

// clang-format off
Result<std::string> string_field(const Json& o, std::string_view n) { return read_string(o, n); }
Result<std::string> string_field(const nlohmann::json& o, std::string_view n) { return read_string(o, n); }
Result<std::optional<std::string>> optional_string_field(const Json& o, std::string_view n) { return read_optional_string(o, n); }
Result<std::optional<std::string>> optional_string_field(const nlohmann::json& o, std::string_view n) { return read_optional_string(o, n); }
Result<std::uint32_t> u32_field(const Json& o, std::string_view n) { return read_u32(o, n); }
Result<std::uint32_t> u32_field(const nlohmann::json& o, std::string_view n) { return read_u32(o, n); }
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const Json& o, std::string_view n) { return read_optional_seconds(o, n); }
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const nlohmann::json& o, std::string_view n) { return read_optional_seconds(o, n); }
// clang-format on

} // namespace tovanel::http
