#include "host/facilities/facility_router.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "host/facilities/app_facility.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/notification_facility.hpp"
#include "host/facilities/path_facility.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/refusal.hpp"
#include "host/facilities/window_facility.hpp"
#include "host/http/json_fields.hpp"

namespace tovanel::facilities {

using commands::Reply;

FacilitySettings facility_settings(const config::HostConfig& config) {
  const config::Identity& id = config.identity;
  // The folders are UTF-8 text; on Windows a path made from narrow text as it
  // is would read it in the ANSI code page.
  std::vector<std::filesystem::path> excluded;
  for (const std::string& folder : config.data_folders.outside_files_scope) {
    excluded.push_back(path_from_text(folder));
  }
  return {config.http_allowlist, path_from_text(config.data_folders.app_local_data),
          id.bundle_identifier,  id.product_name,
          id.version_text,       config.shell_open_pattern,
          config.facilities,     std::move(excluded)};
}

FacilityRouter::FacilityRouter(FacilitySettings settings, HostPort& host, Launcher launcher)
    : access_(std::move(settings.access)) {
  auto events = std::make_unique<EventFacility>(host);
  events_ = events.get();
  facilities_.emplace("Event", std::move(events));
  facilities_.emplace(
      "Fs", std::make_unique<FilesFacility>(settings.data_folder, settings.files_excluded));
  facilities_.emplace("Path", std::make_unique<PathFacility>(
                                  BaseFolders{settings.data_folder, settings.bundle_identifier}));
  facilities_.emplace(
      "Shell", std::make_unique<ShellFacility>(settings.shell_open_pattern, std::move(launcher)));
  facilities_.emplace(
      "App", std::make_unique<AppFacility>(AppIdentity{settings.product_name, settings.version,
                                                       [&host] { return host.shell_version(); }}));
  facilities_.emplace("Notification", std::make_unique<NotificationFacility>());
  facilities_.emplace("Window", std::make_unique<WindowFacility>(host));
  http_ = std::make_unique<http::HttpFacility>(std::move(settings.http_allowlist),
                                               settings.product_name + "/" + settings.version);
}

FacilityRouter::~FacilityRouter() = default;

void FacilityRouter::dispatch(const std::string& module, const Json& message,
                              commands::ReplyFn reply) {
  const config::FacilityAccess* access = nullptr;
  if (access_) {
    auto it = std::find_if(access_->begin(), access_->end(),
                           [&](const config::FacilityAccess& a) { return a.module == module; });
    access = it == access_->end() ? nullptr : &*it;
  }
  const bool present = access_ ? access != nullptr
                               : module == "Http" || facilities_.find(module) != facilities_.end();
  if (!present) {
    reply(Reply::failure(module_not_enabled(module)));
    return;
  }
  auto operation = http::string_field(message, "cmd");
  if (!operation) {
    reply(Reply::failure(operation.error()));
    return;
  }
  const std::string& op = operation.value();
  if (access != nullptr &&
      std::find(access->open.begin(), access->open.end(), op) == access->open.end()) {
    reply(Reply::failure(operation_refused(module, op)));
    return;
  }
  if (module == "Http") {
    http_->handle(message, std::move(reply));
    return;
  }
  const auto facility = facilities_.find(module);
  std::optional<Outcome> outcome;
  try {
    if (facility != facilities_.end()) {
      // Only Http needs the page's member order; the others take plain JSON.
      outcome = facility->second->call(op, nlohmann::json(message));
    }
  } catch (const std::exception& e) {
    // Whatever went wrong inside, the page gets its one answer.
    outcome = Outcome{Error{e.what()}};
  }
  if (!outcome) {
    reply(Reply::failure(operation_refused(module, op)));
  } else if (!outcome->ok()) {
    reply(Reply::failure(outcome->error()));
  } else {
    reply(Reply::success(std::move(outcome->value())));
  }
}

void FacilityRouter::emit(const std::string& event, const nlohmann::json& payload) {
  events_->emit(event, payload);
}

} // namespace tovanel::facilities
