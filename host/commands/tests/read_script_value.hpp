#pragma once
// Reads back the value a host script hands to the page: the JSON text inside
// JSON.parse('...'), the script string's escapes undone; and a whole reply
// script's callback handle and value. Nothing for any other text.
#include <charconv>
#include <cstdint>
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

struct PageReply {
  std::uint32_t handle = 0;
  Json value;
};

// The handle and value that a reply script hands to window["_{handle}"].
inline std::optional<PageReply> read_reply_script(std::string_view script) {
  constexpr std::string_view head = "(function(){var f=window[\"_";
  constexpr std::string_view call = "\"];if(typeof f===\"function\"){f(";
  constexpr std::string_view tail = ");}else{";
  if (!script.starts_with(head)) {
    return std::nullopt;
  }
  const auto handle_end = script.find(call, head.size());
  const auto value_end = script.rfind(tail);
  if (handle_end == std::string_view::npos || value_end == std::string_view::npos ||
      value_end < handle_end + call.size()) {
    return std::nullopt;
  }
  const std::string_view digits = script.substr(head.size(), handle_end - head.size());
  std::uint32_t handle = 0;
  if (digits.empty() || std::from_chars(digits.data(), digits.data() + digits.size(), handle).ptr !=
                            digits.data() + digits.size()) {
    return std::nullopt;
  }
  const auto value_start = handle_end + call.size();
  auto value = read_script_value(script.substr(value_start, value_end - value_start));
  if (!value) {
    return std::nullopt;
  }
  return PageReply{handle, std::move(*value)};
}

} // namespace tovanel::commands
