#pragma once
// The program's own commands, looked up by name.
#include "host/commands/command_message.hpp"
#include "host/commands/facility_interface.hpp"
#include "host/commands/open_directory.hpp"

namespace tovanel::commands {

/// Runs one command of the table (only `open_directory`) and gives its reply;
/// any other name replies "command {cmd} not found".
Reply run_command(const CommandMessage& message, const FolderShell& folders);

/// Reads the string argument `argument` of `command` from the message, or
/// fails with "invalid args `{argument}` for command `{command}`: {cause}".
Result<std::string> string_argument(const Json& body, std::string_view command,
                                    std::string_view argument);

} // namespace tovanel::commands
