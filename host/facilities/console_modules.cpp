#include "host/facilities/console_modules.hpp"

#include "host/config/facility_operations.hpp"
#include "host/facilities/app_facility.hpp"
#include "host/facilities/event_facility.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/notification_facility.hpp"
#include "host/facilities/path_facility.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/window_facility.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::facilities {

FacilitySettings facility_settings(const config::HostConfig& config) {
  const config::Identity& id = config.identity;
  // The folders are UTF-8 text; on Windows a path made from narrow text as it
  // is would read it in the ANSI code page.
  std::vector<std::filesystem::path> excluded;
  for (const std::string& folder : config.data_folders.outside_files_scope) {
    excluded.push_back(path_from_text(folder));
  }
  // Filled by position, so the order must follow the fields of FacilitySettings. The product name
  // and version are both text, and swapping them would still compile.
  return {config.http_allowlist, path_from_text(config.data_folders.app_local_data),
          id.bundle_identifier,  id.product_name,
          id.version_text,       config.shell_open_pattern,
          config.facilities,     std::move(excluded)};
}

FacilityRouter::Modules console_modules(const FacilitySettings& settings, HostPort& host,
                                        LinkOpener open_link) {
  FacilityRouter::Modules modules;
  const auto put = [&](const config::FacilityOperations& operations,
                       std::unique_ptr<commands::Facility> facility) {
    modules.emplace(std::string(operations.module), std::move(facility));
  };
  put(config::kHttpOperations,
      std::make_unique<http::HttpFacility>(settings.http_allowlist,
                                           settings.product_name + "/" + settings.version));
  put(config::kFilesOperations,
      std::make_unique<FilesFacility>(settings.data_folder, settings.files_excluded));
  put(config::kPathOperations, std::make_unique<PathFacility>(
                                   BaseFolders{settings.data_folder, settings.bundle_identifier}));
  put(config::kShellOperations,
      std::make_unique<ShellFacility>(settings.shell_open_pattern, std::move(open_link)));
  put(config::kAppOperations,
      std::make_unique<AppFacility>(AppIdentity{settings.product_name, settings.version,
                                                [&host] { return host.shell_version(); }}));
  put(config::kEventOperations, std::make_unique<EventFacility>(host));
  put(config::kNotificationOperations, std::make_unique<NotificationFacility>());
  put(config::kWindowOperations, std::make_unique<WindowFacility>(host));
  return modules;
}

FacilityRouter console_router(FacilitySettings settings, HostPort& host, LinkOpener open_link) {
  return FacilityRouter(console_modules(settings, host, std::move(open_link)),
                        std::move(settings.access));
}

FacilityRouter console_router(const config::HostConfig& config, HostPort& host,
                              LinkOpener open_link) {
  return console_router(facility_settings(config), host, std::move(open_link));
}

} // namespace tovanel::facilities
