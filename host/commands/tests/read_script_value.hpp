#pragma once
// Reads back the value a host script hands to the page: the JSON text inside
// JSON.parse('...'), the script string's escapes undone. Nothing for any
// other expression.
#include <optional>
#include <regex>
#include <string>

#include "host/common/json.hpp"

namespace tovanel::commands {

inline std::optional<Json> read_script_value(const std::string& expression) {
  static const std::regex shape(R"re(^JSON\.parse\('((?:[^'\\]|\\.)*)'\)$)re");
  std::smatch m;
  if (!std::regex_match(expression, m, shape)) {
    return std::nullopt;
  }
  std::string text;
  const std::string inner = m[1].str();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    text += inner[i] == '\\' ? inner[++i] : inner[i];
  }
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

} // namespace tovanel::commands
