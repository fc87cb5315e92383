#pragma once
// The one FacilityDispatcher of the console: routes each facility message by
// its module name.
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
// Which modules are present and which of their operations are open comes from
// the configuration's facility table. Any other operation of a present module
// is refused with "'{module} > {operation}' not in the allowlist"; any other
// module (Process, Os, Dialog, Cli, GlobalShortcut, Clipboard, ...) with
// "The `{module}` module is not enabled. You must enable one of its APIs in the allowlist."
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/commands/facility.hpp"
#include "host/config/host_config.hpp"
#include "host/facilities/event_facility.hpp"
#include "host/facilities/facility.hpp"
#include "host/facilities/host_port.hpp"
#include "host/facilities/shell_facility.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::facilities {

/// What the facilities take from the host's configuration.
struct FacilitySettings {
  config::HttpAllowlist http_allowlist;
  std::filesystem::path data_folder; // the Files scope and AppLocalData
  std::string bundle_identifier;
  std::string product_name;
  std::string version;
  std::regex shell_open_pattern;
  /// Which modules are present and which of their operations are open. Without
  /// it, every operation that the facilities implement is open.
  std::optional<std::vector<config::FacilityAccess>> access = std::nullopt;
  /// Inside data_folder but outside the Files scope (the web view's profile).
  std::vector<std::filesystem::path> files_excluded = {};
};

/// The settings of the console's configuration, its facility table included.
FacilitySettings facility_settings(const config::HostConfig& config);

class FacilityRouter final : public commands::FacilityDispatcher {
public:
  /// `host` must outlive the router. `launcher` opens links (xdg-open; on
  /// Windows, the shell's open verb).
  FacilityRouter(FacilitySettings settings, HostPort& host, Launcher launcher);
  FacilityRouter(const config::HostConfig& config, HostPort& host, Launcher launcher)
      : FacilityRouter(facility_settings(config), host, std::move(launcher)) {}
  ~FacilityRouter() override;

  void dispatch(const std::string& module, const Json& message, commands::ReplyFn reply) override;

  /// Sends an event from the host to the page's listeners. Main thread only.
  void emit(const std::string& event, const nlohmann::json& payload);

private:
  std::optional<std::vector<config::FacilityAccess>> access_;
  std::map<std::string, std::unique_ptr<Facility>, std::less<>> facilities_;
  EventFacility* events_ = nullptr; // owned by facilities_
  std::unique_ptr<http::HttpFacility> http_;
};

} // namespace tovanel::facilities
