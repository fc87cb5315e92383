#include "host/commands/command_table.hpp"

#include "host/common/json_fields.hpp"

namespace tovanel::commands {

Result<std::string> string_argument(const Json& body, std::string_view command,
                                    std::string_view argument) {
  const std::string prefix =
      "invalid args `" + std::string(argument) + "` for command `" + std::string(command) + "`: ";
  const Json* value = find_member(body, argument);
  if (value == nullptr) {
    return Error{prefix + "command " + std::string(command) + " missing required key " +
                 std::string(argument)};
  }
  auto text = string_value(*value);
  if (!text) {
    return Error{prefix + text.error()};
  }
  return text;
}

Reply run_command(const CommandMessage& message, const FolderShell& folders) {
  if (message.cmd == "open_directory") {
    auto path = string_argument(message.body, message.cmd, "path");
    if (!path) {
      return Reply::failure(path.error());
    }
    return open_directory(path.value(), folders);
  }
  return Reply::failure("command " + message.cmd + " not found");
}

} // namespace tovanel::commands
