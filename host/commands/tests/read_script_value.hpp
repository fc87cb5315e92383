#pragma once
// Reads back the value a host script hands to the page: the JSON text inside
// JSON.parse('...'), the script string's escapes undone. Nothing for any
// other expression.
#include <optional>
#include <string>
#include <string_view>

#include "host/common/json.hpp"

namespace tovanel::commands {

inline std::optional<Json> read_script_value(std::string_view expression) {
  // No std::regex: it recurses once a character and a large reply would
  // overflow the stack.
  constexpr std::string_view open = "JSON.parse('";
  constexpr std::string_view close = "')";
  if (!expression.starts_with(open) || !expression.ends_with(close) ||
      expression.size() < open.size() + close.size()) {
    return std::nullopt;
  }
  const std::string_view inner =
      expression.substr(open.size(), expression.size() - open.size() - close.size());
  std::string text;
  text.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\'') {
      return std::nullopt; // the string would end here
    }
    if (inner[i] == '\\') {
      if (++i == inner.size()) {
        return std::nullopt;
      }
    }
    text += inner[i];
  }
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

} // namespace tovanel::commands
