#include "host/common/json_fields.hpp"

#include <cmath>
#include <limits>

namespace tovanel {
namespace {

std::string describe(const Json& v) {
  switch (v.type()) {
  case Json::value_t::null:
    return "null";
  case Json::value_t::boolean:
    return "boolean `" + v.dump() + "`";
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned:
    return "integer `" + v.dump() + "`";
  case Json::value_t::number_float:
    return "floating point `" + v.dump() + "`";
  case Json::value_t::string:
    return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
  case Json::value_t::array:
    return "sequence";
  case Json::value_t::object:
    return "map";
  default:
    return "value";
  }
}

// A required member read with `convert`; its mismatch is named after the member.
template <class T>
Result<T> read_required(const Json& object, std::string_view name,
                        Result<T> (*convert)(const Json&)) {
  const Json* v = find_member(object, name);
  if (v == nullptr) {
    return Error{missing_field(name)};
  }
  auto out = convert(*v);
  if (!out) {
    return Error{field_error(name, out.error())};
  }
  return out;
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

std::string wrong_type(std::string_view name, const Json& found, std::string_view expected) {
  return field_error(name, invalid_type(found, expected));
}

const Json* find_member(const Json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

Result<std::string> string_value(const Json& v) {
  if (!v.is_string()) {
    return Error{invalid_type(v, "a string")};
  }
  return v.get<std::string>();
}

Result<std::uint32_t> u32_value(const Json& v) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  }
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(v.get<std::int64_t>()) <= kMax) {
    return static_cast<std::uint32_t>(v.get<std::int64_t>());
  }
  return Error{invalid_type(v, "an unsigned 32-bit integer")};
}

Result<std::string> string_field(const Json& object, std::string_view name) {
  return read_required(object, name, string_value);
}

Result<std::uint32_t> u32_field(const Json& object, std::string_view name) {
  return read_required(object, name, u32_value);
}

Result<std::optional<std::string>> optional_string_field(const Json& object,
                                                         std::string_view name) {
  const Json* v = find_member(object, name);
  if (v == nullptr || v->is_null()) {
    return std::optional<std::string>{};
  }
  auto text = string_value(*v);
  if (!text) {
    return Error{field_error(name, text.error())};
  }
  return std::optional<std::string>{std::move(text.value())};
}

Result<std::optional<std::chrono::milliseconds>> optional_seconds_field(const Json& object,
                                                                        std::string_view name) {
  using Out = std::optional<std::chrono::milliseconds>;
  const Json* v = find_member(object, name);
  if (v == nullptr || v->is_null()) {
    return Out{};
  }
  if (!v->is_number()) {
    return Error{wrong_type(name, *v, "a number of seconds")};
  }
  const double seconds = v->get<double>();
  if (!std::isfinite(seconds) || seconds <= 0) {
    return Error{field_error(name, "invalid value: `" + v->dump() +
                                       "`, expected a positive number of seconds")};
  }
  // A day is far beyond any request this console makes; the cap keeps the
  // value inside what the transfer library takes.
  constexpr double kMaxMs = 24.0 * 3600 * 1000;
  const double ms = std::min(std::ceil(seconds * 1000), kMaxMs);
  return Out{std::chrono::milliseconds(static_cast<std::int64_t>(ms))};
}

} // namespace tovanel
