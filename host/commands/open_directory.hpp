#pragma once
// The `open_directory` command: shows a folder in the desktop's file manager.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/facility.hpp"
#include "host/common/result.hpp"

namespace tovanel::commands {

/// Starts a program (argv[0] found on PATH) without waiting for it.
using Launcher = std::function<Result<bool>(const std::vector<std::string>&)>;

/// The program and arguments that show `path` in the file manager: on Linux
/// `xdg-open`, on Windows `explorer`, with the path as its one argument.
std::vector<std::string> file_manager_argv(const std::string& path);

/// Starts the file manager on `path` and replies null; a folder that does not
/// exist is the file manager's affair. A launch failure replies
/// "Failed to open directory: " and the system's description.
Reply open_directory(const std::string& path, const Launcher& launch);

/// The Windows command line that starts `program` with `argument` as its one
/// argument: the program name in double quotes, a space, and the argument
/// quoted and escaped so that the standard Windows argument parsing
/// (CommandLineToArgvW) gives it back unchanged.
std::string windows_command_line(std::string_view program, std::string_view argument);

} // namespace tovanel::commands
