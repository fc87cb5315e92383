#pragma once
// "Path": path utilities, none of which touches a file.
//   resolveDirectory {directory, path?} -> the folder (joined with path)
//       directory: Home, Temp, Data, LocalData, Config, Cache, Desktop,
//       Document, Download (the system's, platform_paths.hpp), AppData,
//       AppLocalData, AppConfig, AppCache, AppLog
//   resolve {paths: [..]} -> absolute path (from the working folder, right-most absolute wins)
//   normalize {path}      join {paths: [..]}      dirname {path}
//   extname {path} -> extension without the dot, "" when none
//   basename {path, ext?} -> last component, without `ext` when it ends in it
//   isAbsolute {path} -> boolean
#include <filesystem>
#include <string>

#include "host/commands/table_facility.hpp"

namespace tovanel::facilities {

struct BaseFolders {
  std::filesystem::path app_local_data; // the application's local data folder
  std::string bundle_identifier;        // names the application's own folders
};

class PathFacility final : public commands::TableFacility<PathFacility> {
public:
  explicit PathFacility(BaseFolders folders);
  static Operations operations();

  /// The folder a base name stands for.
  Result<std::filesystem::path> base_folder(std::string_view name) const;

private:
  BaseFolders folders_;
};

/// Lexically normal form: "." and ".." applied, no trailing separator but a
/// root's, "." for empty. On Windows both "\" and "/" separate, and "\" is written.
std::filesystem::path normalize_path(const std::filesystem::path& path);

} // namespace tovanel::facilities
