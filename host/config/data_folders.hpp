#pragma once
// Where the application keeps its local data and the web view its profile.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::config {

enum class Platform { Linux, Windows };

/// The subfolder of the local data folder that holds the web view's profile.
inline constexpr std::string_view kWebViewProfileFolder = "webview";

/// Added to the profile folder's name for the folder a profile is moved
/// into before it takes the profile folder's name.
inline constexpr std::string_view kProfileStagingSuffix = ".moving";

/// What the web view keeps in its profile folder, and so what earlier
/// versions, whose profile was the local data folder itself, left there.
/// ("EBWebView" is the Windows web view's.)
inline constexpr std::array<std::string_view, 13> kWebViewProfileEntries = {
    "cache",          "databases", "deviceidhashsalts", "hsts-storage.sqlite",
    "indexeddb",      "itp",       "localstorage",      "mediakeys",
    "serviceworkers", "storage",   "cookies.sqlite",    "CacheStorage",
    "EBWebView"};

/// The platform this program was built for.
Platform build_platform();

/// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The process's own environment (on Windows its wide form, as UTF-8).
std::optional<std::string> process_environment(std::string_view name);

/// The application's local data folder, named by the bundle identifier:
/// Linux `$XDG_DATA_HOME/{id}` when that is set and absolute, else
/// `$HOME/.local/share/{id}`; Windows `%LOCALAPPDATA%\{id}`. Fails with
/// "cannot find the local data folder: {reason}" when the variables needed
/// are missing or not absolute.
Result<std::string> local_data_folder(Platform platform, const EnvironmentLookup& environment,
                                      std::string_view bundle_identifier);

/// `name` inside `folder`, with the platform's separator.
std::string folder_entry(Platform platform, const std::string& folder, std::string_view name);

} // namespace tovanel::config
