#include "host/commands/command_table.hpp"

namespace tovanel::commands {

Result<std::string> string_argument(const Json& body, std::string_view command,
                                    std::string_view argument) {
  const std::string prefix =
      "invalid args `" + std::string(argument) + "` for command `" + std::string(command) + "`: ";
  auto it = body.find(argument);
  if (it == body.end()) {
    return Error{prefix + "command " + std::string(command) + " missing required key " +
                 std::string(argument)};
  }
  if (!it->is_string()) {
    return Error{prefix + invalid_type(*it, "a string")};
  }
  return it->get<std::string>();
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
