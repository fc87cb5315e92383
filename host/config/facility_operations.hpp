#pragma once
// The operations of each facility module that the page may call: one list per
// module, from which the configuration's facility table is built. Each
// module's operation table (its dispatch) is checked against its list when
// the module is compiled, so an operation is open exactly when the module
// answers it: opening one means adding it here and a row to the module's table.
#include <span>
#include <string_view>

namespace tovanel::config {

struct FacilityOperations {
  std::string_view module; // as named on the command channel
  std::span<const std::string_view> names;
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
