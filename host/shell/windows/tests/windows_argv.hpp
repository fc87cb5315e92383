#pragma once
// Test helper: splits a Windows command line the way CommandLineToArgvW and
// the Microsoft C runtime do, to check the lines we build against it.
#include <string>
#include <string_view>
#include <vector>

namespace tovanel::shell::win32::testing {

std::vector<std::string> parse_windows_command_line(std::string_view line);

} // namespace tovanel::shell::win32::testing
