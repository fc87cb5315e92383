#pragma once
// Where the application keeps its local data and the web view its profile.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::config {

enum class Platform { Linux, Windows };

/// The platform this program was built for.
Platform build_platform();

/// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

/// The application's local data folder, named by the bundle identifier:
/// Linux `$XDG_DATA_HOME/{id}` when that is set and absolute, else
/// `$HOME/.local/share/{id}`; Windows `%LOCALAPPDATA%\{id}`. Fails with
/// "cannot find the local data folder: {reason}" when the variables needed
/// are missing or not absolute.
Result<std::string> local_data_folder(Platform platform, const EnvironmentLookup& environment,
                                      std::string_view bundle_identifier);

} // namespace tovanel::config
