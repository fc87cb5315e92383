#pragma once
// The operations of each facility module that the page may call: one list per
// module, read both by the module's own dispatch and by the configuration's
// facility table, so the two cannot drift apart. Opening an operation means
// adding it here (and answering it in the module).
#include <algorithm>
#include <span>
#include <string_view>

namespace tovanel::config {

struct FacilityOperations {
  std::string_view module; // as named on the command channel
  std::span<const std::string_view> names;

  constexpr bool has(std::string_view operation) const {
    return std::find(names.begin(), names.end(), operation) != names.end();
  }
};

namespace operation_names {
inline constexpr std::string_view kHttp[] = {"createClient", "httpRequest", "dropClient"};
inline constexpr std::string_view kFiles[] = {"readFile", "readTextFile", "writeFile", "readDir",
                                              "exists"};
inline constexpr std::string_view kPath[] = {
    "resolveDirectory", "resolve", "normalize", "join",
    "dirname",          "extname", "basename",  "isAbsolute"};
inline constexpr std::string_view kShell[] = {"open"};
inline constexpr std::string_view kApp[] = {"getName", "getVersion", "getShellVersion"};
inline constexpr std::string_view kEvent[] = {"listen", "unlisten", "emit"};
inline constexpr std::string_view kNotification[] = {"isPermissionGranted", "requestPermission"};
inline constexpr std::string_view kWindow[] = {
    "scaleFactor",    "innerPosition",  "outerPosition",     "innerSize",   "outerSize",
    "isFullscreen",   "isMaximized",    "isDecorated",       "isResizable", "isVisible",
    "currentMonitor", "primaryMonitor", "availableMonitors", "theme"};
} // namespace operation_names

inline constexpr FacilityOperations kHttpOperations{"Http", operation_names::kHttp};
inline constexpr FacilityOperations kFilesOperations{"Fs", operation_names::kFiles};
inline constexpr FacilityOperations kPathOperations{"Path", operation_names::kPath};
inline constexpr FacilityOperations kShellOperations{"Shell", operation_names::kShell};
inline constexpr FacilityOperations kAppOperations{"App", operation_names::kApp};
inline constexpr FacilityOperations kEventOperations{"Event", operation_names::kEvent};
inline constexpr FacilityOperations kNotificationOperations{"Notification",
                                                            operation_names::kNotification};
inline constexpr FacilityOperations kWindowOperations{"Window", operation_names::kWindow};

} // namespace tovanel::config
