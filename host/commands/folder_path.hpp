#pragma once
// Which texts `open_directory` accepts as a folder to show: an absolute local
// path, never a URL, an option or anything the desktop could run. Plain text
// rules, the same on every platform; only the shape of an absolute path
// differs.
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::commands {

enum class PathStyle {
  Posix,   // "/srv/logs"
  Windows, // "C:\ProgramData\Silvanode\logs"
};

/// What lies at a path on disk.
enum class PathKind { Missing, Directory, Other };

/// Checks `path` as the folder to show and gives the path to hand on, or a
/// short reason for the refusal. Refused: an empty path, a NUL character, a
/// leading "-", a URL ("scheme:" of two or more letters), and any path that
/// is not absolute in `style`. Windows absolute paths are drive paths
/// ("C:\x", "C:/x"); refused besides are a comma anywhere (explorer.exe reads
/// its argument as comma-separated switches), network paths
/// ("\\server\share") and the device forms "\\?\" and "\\.\". A Posix path comes back lexically
/// normalised ("." and ".." applied, repeated and trailing "/" dropped), so
/// that what is checked on disk is what the desktop is given; a Windows path
/// comes back as given.
Result<std::string> folder_path(std::string_view path, PathStyle style);

} // namespace tovanel::commands
