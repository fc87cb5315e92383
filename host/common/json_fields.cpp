/*
 * Reads typed fields out of JSON objects and words the errors for missing or mismatched ones. The
 * work is done once in templates: `member` finds a value, as_string and as_u32 convert it, and the
 * read_ functions combine the two and put the field's name before a mismatch. The public functions
 * at the end apply these templates to both the ordered Json and the plain nlohmann::json. No state
 * is kept between calls.
 */
#include "host/common/json_fields.hpp"

#include <cmath>
#include <limits>

namespace tovanel {
namespace {

// Names the kind of value found, for error texts. Scalars other than null are shown with their
// value, as in integer `7`; arrays and objects give only their kind, so a large one does not fill
// the message.
template <class J> std::string describe(const J& v) {
  switch (v.type()) {
  case J::value_t::null:
    return "null";
  case J::value_t::boolean:
    return "boolean `" + v.dump() + "`";
  case J::value_t::number_integer:
  case J::value_t::number_unsigned:
    return "integer `" + v.dump() + "`";
  case J::value_t::number_float:
    return "floating point `" + v.dump() + "`";
  case J::value_t::string:
    // With the default handler dump() throws on invalid UTF-8; `replace` writes U+FFFD instead, so
    // building an error text does not itself fail on a bad string.
    return "string " + v.dump(-1, ' ', false, J::error_handler_t::replace);
  case J::value_t::array:
    return "sequence";
  case J::value_t::object:
    return "map";
  default:
    return "value";
  }
}

// The pointer leads into `object`, so it holds only while that object lives and is not changed. A
// value that is not an object gives nullptr as well, so a required field read from an array is
// reported as missing.
template <class J> const J* member(const J& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

// Converts nothing: the number 7 is a mismatch, not the text "7".
template <class J> Result<std::string> as_string(const J& v) {
  if (!v.is_string()) {
    return Error{invalid_type(v, "a string")};
  }
  return v.template get<std::string>();
}

template <class J> Result<std::uint32_t> as_u32(const J& v) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // nlohmann's parser stores non-negative integers as unsigned, so this is the usual path for
  // parsed text.
  if (v.is_number_unsigned() && v.template get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(v.template get<std::uint64_t>());
  }
  // Serves signed values, such as a Json built from an int. is_number_integer() is true for
  // unsigned ones too, so those too large for the first test come here and fail again: 4294967296
  // exceeds kMax, and 18446744073709551615 reads as -1. Floating point fails both tests, even 1.0.
  if (v.is_number_integer() && v.template get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(v.template get<std::int64_t>()) <= kMax) {
    return static_cast<std::uint32_t>(v.template get<std::int64_t>());
  }
  return Error{invalid_type(v, "an unsigned 32-bit integer")};
}

// A required member read with `convert`; its mismatch is named after the member.
template <class J, class Convert>
auto read_required(const J& object, std::string_view name, Convert convert)
    -> decltype(convert(object)) {
  const auto* v = member(object, name);
  if (v == nullptr) {
    return Error{missing_field(name)};
  }
  // A null member counts as present, so it reaches `convert` and gives a type error instead of
  // "missing field".
  auto out = convert(*v);
  if (!out) {
    return Error{field_error(name, out.error())};
  }
  return out;
}

template <class J>
Result<std::optional<std::string>> read_optional_string(const J& object, std::string_view name) {
  // Absent and null both mean "not given" and yield an empty optional without an error; an empty
  // string is still a value.
  const auto* v = member(object, name);
  if (v == nullptr || v->is_null()) {
    return std::optional<std::string>{};
  }
  auto text = as_string(*v);
  if (!text) {
    return Error{field_error(name, text.error())};
  }
  return std::optional<std::string>{std::move(text.value())};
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
  // Zero is refused along with negative and non-finite numbers, so a returned duration is at least
  // one millisecond.
  if (!std::isfinite(seconds) || seconds <= 0) {
    return Error{field_error(name, "invalid value: `" + v->dump() +
                                       "`, expected a positive number of seconds")};
  }
  // A day is far beyond any request this console makes; the cap keeps the
  // value inside what the transfer library takes.
  constexpr double kMaxMs = 24.0 * 3600 * 1000;
  // Rounding up keeps a tiny positive value from becoming 0: 0.0001 s gives 1 ms, and 1.5 s gives
  // 1500 ms. The cap must come before the cast, because converting a double beyond the int64 range
  // is undefined; 100000 s becomes 86400000 ms.
  const double ms = std::min(std::ceil(seconds * 1000), kMaxMs);
  return Out{std::chrono::milliseconds(static_cast<std::int64_t>(ms))};
}

} // namespace

// Texts are appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
// chains of operator+ that start with a short literal.
std::string missing_field(std::string_view name) {
  std::string out = "missing field `";
  out.append(name).append("`");
  return out;
}

// Gives, for instance, `cmd`: invalid type: integer `7`, expected a string.
std::string field_error(std::string_view name, std::string_view description) {
  std::string out = "`";
  out.append(name).append("`: ").append(description);
  return out;
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

// A separate overload for the plain type, so that the value is described as it is and not first
// converted to the ordered one.
std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string wrong_type(std::string_view name, const nlohmann::json& found,
                       std::string_view expected) {
  return field_error(name, invalid_type(found, expected));
}

std::string wrong_type(std::string_view name, const Json& found, std::string_view expected) {
  return field_error(name, invalid_type(found, expected));
}

// clang-format off
const Json* find_member(const Json& o, std::string_view n) { return member(o, n); }
// Both overloads forward to one template, so a change to its rules reaches both JSON types.
const nlohmann::json* find_member(const nlohmann::json& o, std::string_view n) { return member(o, n); }
Result<std::string> string_value(const Json& v) { return as_string(v); }
Result<std::string> string_value(const nlohmann::json& v) { return as_string(v); }
Result<std::uint32_t> u32_value(const Json& v) { return as_u32(v); }
Result<std::uint32_t> u32_value(const nlohmann::json& v) { return as_u32(v); }
// The template argument is spelled out because read_required cannot deduce its Convert type from
// the bare name of a function template.
Result<std::string> string_field(const Json& o, std::string_view n) { return read_required(o, n, as_string<Json>); }
Result<std::string> string_field(const nlohmann::json& o, std::string_view n) { return read_required(o, n, as_string<nlohmann::json>); }
Result<std::optional<std::string>> optional_string_field(const Json& o, std::string_view n) { return read_optional_string(o, n); }
Result<std::optional<std::string>> optional_string_field(const nlohmann::json& o, std::string_view n) { return read_optional_string(o, n); }
Result<std::uint32_t> u32_field(const Json& o, std::string_view n) { return read_required(o, n, as_u32<Json>); }
Result<std::uint32_t> u32_field(const nlohmann::json& o, std::string_view n) { return read_required(o, n, as_u32<nlohmann::json>); }
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const Json& o, std::string_view n) { return read_optional_seconds(o, n); }
Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const nlohmann::json& o, std::string_view n) { return read_optional_seconds(o, n); }
// clang-format on

} // namespace tovanel
