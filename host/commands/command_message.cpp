#include "host/commands/command_message.hpp"

#include "host/common/json_fields.hpp"

namespace tovanel::commands {
namespace {

constexpr std::string_view kPrefix = "invalid command message: ";

Result<std::uint32_t> handle_member(const Json& object, const char* name) {
  auto handle = u32_field(object, name);
  if (!handle) {
    return Error{std::string(kPrefix) + handle.error()};
  }
  return handle;
}

} // namespace

Result<CommandMessage> parse_command_message(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) {
    return Error{std::string(kPrefix) + parsed.error()};
  }
  Json& body = parsed.value();
  if (!body.is_object()) {
    return Error{std::string(kPrefix) + invalid_type(body, "a JSON object")};
  }
  auto cmd = string_field(body, "cmd");
  if (!cmd) {
    return Error{std::string(kPrefix) + cmd.error()};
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
  message.cmd = std::move(cmd.value());
  message.callback = callback.value();
  message.error = error.value();
  message.body = std::move(body);
  return message;
}

} // namespace tovanel::commands
