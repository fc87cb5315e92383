#include "host/commands/command_message.hpp"

#include <limits>

namespace tovanel::commands {
namespace {

constexpr std::string_view kPrefix = "invalid command message: ";

std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
  case nlohmann::json::value_t::null:
    return "null";
  case nlohmann::json::value_t::boolean:
    return "boolean `" + v.dump() + "`";
  case nlohmann::json::value_t::number_integer:
  case nlohmann::json::value_t::number_unsigned:
    return "integer `" + v.dump() + "`";
  case nlohmann::json::value_t::number_float:
    return "floating point `" + v.dump() + "`";
  case nlohmann::json::value_t::string:
    return "string " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  case nlohmann::json::value_t::array:
    return "sequence";
  case nlohmann::json::value_t::object:
    return "map";
  default:
    return "value";
  }
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the
// bracketed id means nothing to whoever reads the page's console.
std::string without_exception_id(std::string what) {
  if (!what.empty() && what.front() == '[') {
    if (auto end = what.find("] "); end != std::string::npos) {
      what.erase(0, end + 2);
    }
  }
  return what;
}

Result<std::uint32_t> handle_member(const nlohmann::json& object, const char* name) {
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

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Result<CommandMessage> parse_command_message(std::string_view text) {
  nlohmann::json body;
  try {
    body = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return Error{std::string(kPrefix) + without_exception_id(e.what())};
  }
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
