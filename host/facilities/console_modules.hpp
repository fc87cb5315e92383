#pragma once
// The console's facility modules, routed by a FacilityRouter:
//
//   "Http"          createClient, httpRequest, dropClient      (http_facility.hpp)
//   "Fs"            readFile, readTextFile, writeFile, readDir, exists
//   "Path"          resolveDirectory, resolve, normalize, join, dirname,
//                   extname, basename, isAbsolute
//   "Shell"         open
//   "App"           getName, getVersion, getShellVersion
//   "Event"         listen, unlisten, emit
//   "Notification"  isPermissionGranted, requestPermission
//   "Window"        the read-only state queries (window_facility.hpp)
//
// (the lists themselves are in host/config/facility_operations.hpp).
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/config/host_config.hpp"
#include "host/facilities/facility_router.hpp"
#include "host/facilities/host_port.hpp"
#include "host/facilities/shell_facility.hpp"

namespace tovanel::facilities {

/// What the facilities take from the host's configuration.
struct FacilitySettings {
  config::HttpAllowlist http_allowlist;
  std::filesystem::path data_folder; // the Files scope and AppLocalData
  std::string bundle_identifier;
  std::string product_name;
  std::string version;
  std::regex shell_open_pattern;
  /// Which modules are present and which of their operations are open.
  std::vector<config::FacilityAccess> access;
  /// Inside data_folder but outside the Files scope (the web view's profile).
  std::vector<std::filesystem::path> files_excluded = {};
};

/// The settings of the console's configuration, its facility table included.
FacilitySettings facility_settings(const config::HostConfig& config);

/// Every module of the console. `host` must outlive them; `open_link` opens
/// the links that Shell admits.
FacilityRouter::Modules console_modules(const FacilitySettings& settings, HostPort& host,
                                        LinkOpener open_link);

/// The console's router, the one every program and test builds: its modules
/// behind the settings' table.
FacilityRouter console_router(FacilitySettings settings, HostPort& host, LinkOpener open_link);
FacilityRouter console_router(const config::HostConfig& config, HostPort& host,
                              LinkOpener open_link);

} // namespace tovanel::facilities
