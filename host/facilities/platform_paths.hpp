#pragma once
// How this platform names paths and the user's folders: the part of the Path
// and Files facilities that differs between systems (posix/platform_paths.cpp
// with GLib's folders, windows/platform_paths.cpp with the Windows
// known folders). Paths travel to and from the page as UTF-8 text.
#include <filesystem>
#include <string>
#include <string_view>

namespace tovanel::facilities {

enum class UserFolder { Home, Temp, Data, LocalData, Config, Cache, Desktop, Document, Download };

/// The current user's folder as the system names it; empty when the system
/// does not know it. On Windows: Home is the profile (%USERPROFILE%), Data and
/// Config the roaming application data (%APPDATA%), LocalData and Cache the
/// local application data (%LOCALAPPDATA%), Temp the temporary folder.
std::filesystem::path user_folder(UserFolder which);

/// The path as UTF-8 text; what cannot be written so becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

/// The path that the UTF-8 text names; invalid sequences count as U+FFFD.
std::filesystem::path path_from_text(std::string_view text);

} // namespace tovanel::facilities
