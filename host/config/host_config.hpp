#pragma once
// Every setting of the host, fixed when the program is built and assembled
// into one read-only record at start-up.
#include <cstdint>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "host/common/result.hpp"
#include "host/config/data_folders.hpp"
#include "host/config/http_allowlist.hpp"
#include "host/config/page_background.hpp"
#include "host/config/semantic_version.hpp"

namespace tovanel::config {

struct Identity {
  std::string product_name;      // "TovanelAgent"
  std::string version_text;      // "4.1.3"
  SemanticVersion version;       // parsed from version_text
  std::string bundle_identifier; // "Silvanode.Desktop": names the data folders
  std::vector<std::string> icon_files;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba; // 4 bytes a pixel, rows top to bottom
};

struct MainWindowConfig {
  std::string label;
  std::string title;
  std::string start_page; // key of the embedded files, without the leading "/"
  int width = 0;          // inner size, logical pixels
  int height = 0;
  // No position is given: the system places the window. The web view keeps
  // its own user agent, the system's theme, and never lets dropped files
  // reach the page; the page gets no content security policy.
  bool resizable = true;
  bool decorated = true;
  bool in_taskbar = true;
  bool takes_focus = true;
  WindowIcon icon;
  Rgb background; // shown until the page paints
};

/// One facility of the page: what it may call. A module that is not in the
/// table is not present at all; any operation that is not open is refused.
/// Where it may reach is the module's own: the Files scope is the local data
/// folder (DataFolders), the HTTP scope `HostConfig::http_allowlist`.
struct FacilityAccess {
  std::string module;            // as named on the command channel
  std::vector<std::string> open; // operations the page may call
};

struct DataFolders {
  std::string app_local_data; // $APPLOCALDATA: the Files scope
  std::string web_view_data;  // the web view's profile (local storage with "baseUrl")
  /// Inside app_local_data but refused to the Files facility: the profile
  /// folder, its staging folder and what earlier versions' profiles left.
  std::vector<std::string> outside_files_scope;
};

struct HostConfig {
  Identity identity;
  MainWindowConfig main_window;
  /// A module that is not in the table (Process, Os, Dialog, ...) is answered
  /// "module is not enabled".
  std::vector<FacilityAccess> facilities;
  std::regex shell_open_pattern; // "^https?://"
  HttpAllowlist http_allowlist;
  DataFolders data_folders;

  /// The facility of that module name, or nullptr when it is not present.
  const FacilityAccess* facility(std::string_view module) const;
};

/// The texts of the build that must parse before the host can start.
struct ConfigTexts {
  std::string version;
  std::string shell_open_pattern;
  std::vector<std::string> http_allowlist;
};

/// The console's facility table: which modules are present and what of each
/// is open (every list of facility_operations.hpp).
std::vector<FacilityAccess> facility_table();

/// The console's own texts: the project's version (4.1.3 today), "^https?://" and the five
/// allowlist patterns.
ConfigTexts console_config_texts();

/// Assembles the configuration. Fails with the text of the first value that
/// does not parse: the version, the shell-open pattern, an allowlist pattern
/// (URL or glob) or the data folder.
Result<HostConfig> build_host_config(const ConfigTexts& texts = console_config_texts(),
                                     Platform platform = build_platform(),
                                     const EnvironmentLookup& environment = process_environment);

} // namespace tovanel::config
