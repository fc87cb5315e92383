#pragma once
// Starting a program on Windows without waiting for it, on a command line that
// gives its argument back unchanged. (The Shell facility's link opener,
// shell::open_link of host/shell/launcher.hpp, is in launcher.cpp too.)
#include <string>
#include <string_view>

#include "host/common/result.hpp"
#include "host/shell/launcher.hpp"

namespace tovanel::shell::win32 {

/// The Windows command line that starts `program` with `argument` as its one
/// argument: the program name in double quotes, a space, and the argument
/// quoted and escaped so that the standard Windows argument parsing
/// (CommandLineToArgvW) gives it back unchanged.
std::string windows_command_line(std::string_view program, std::string_view argument);

/// Starts the program file `program` (a full path: nothing is searched)
/// with `argument` as its one argument, on the command line that
/// windows_command_line builds. The handles of the new process and its main
/// thread are closed at once; the process is not waited for. Fails with the
/// system's description (no such program, a NUL character in the argument,
/// process creation refused).
Result<void> launch_detached(const std::wstring& program, std::string_view argument);

} // namespace tovanel::shell::win32
