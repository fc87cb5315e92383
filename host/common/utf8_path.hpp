#pragma once
// Paths from and to UTF-8 text, the form every path has in this program. (On
// Windows a path's plain string is in the system's code page instead.)
#include <filesystem>
#include <string>
#include <string_view>

namespace tovanel {

std::filesystem::path utf8_path(std::string_view text);
std::string path_utf8(const std::filesystem::path& path);

} // namespace tovanel
