#include "host/commands/command_message.hpp"

#include <limits>

namespace tovanel::commands {
namespace {

constexpr std::string_view kPrefix = "invalid command message: ";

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
    return "string " + v.dump(-1, ' ', false, J::error_handler_t::replace);
  case J::value_t::array:
    return "sequence";
  case J::value_t::object:
    return "map";
  default:
    return "value";
  }
}

Result<std::uint32_t> handle_member(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) {
    return Error{std::string(kPrefix) + "missing field `" + name + "`"};
  }
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
  }
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(it->get<std::int64_t>()) <= kMax) {
    return static_cast<std::uint32_t>(it->get<std::int64_t>());
  }
  return Error{std::string(kPrefix) + "`" + name +
               "`: " + invalid_type(*it, "an unsigned 32-bit integer")};
}

} // namespace

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Result<CommandMessage> parse_command_message(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) {
    return Error{std::string(kPrefix) + parsed.error()};
  }
  Json& body = parsed.value();
  if (!body.is_object()) {
    return Error{std::string(kPrefix) + invalid_type(body, "a JSON object")};
  }
  auto cmd = body.find("cmd");
  if (cmd == body.end()) {
    return Error{std::string(kPrefix) + "missing field `cmd`"};
  }
  if (!cmd->is_string()) {
    return Error{std::string(kPrefix) + "`cmd`: " + invalid_type(*cmd, "a string")};
  }
  auto callback = handle_member(body, "callback");
  if (!callback) {
    return Error{callback.error()};
  }
  auto error = handle_member(body, "error");
  if (!error) {
    return Error{error.error()};
  }
  CommandMessage message;
  message.cmd = cmd->get<std::string>();
  message.callback = callback.value();
  message.error = error.value();
  message.body = std::move(body);
  return message;
}

} // namespace tovanel::commands
