#include "host/facilities/facility_router.hpp"

#include <exception>

#include "host/facilities/app_facility.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/notification_facility.hpp"
#include "host/facilities/path_facility.hpp"
#include "host/facilities/refusal.hpp"
#include "host/facilities/window_facility.hpp"
#include "host/http/json_fields.hpp"

namespace tovanel::facilities {

using commands::Reply;

FacilityRouter::FacilityRouter(FacilitySettings settings, HostPort& host, Launcher launcher) {
  auto events = std::make_unique<EventFacility>(host);
  events_ = events.get();
  facilities_.emplace("Event", std::move(events));
  facilities_.emplace("Fs", std::make_unique<FilesFacility>(settings.data_folder));
  facilities_.emplace("Path", std::make_unique<PathFacility>(
                                  BaseFolders{settings.data_folder, settings.bundle_identifier}));
  facilities_.emplace(
      "Shell", std::make_unique<ShellFacility>(settings.shell_open_pattern, std::move(launcher)));
  facilities_.emplace(
      "App", std::make_unique<AppFacility>(AppIdentity{settings.product_name, settings.version}));
  facilities_.emplace("Notification", std::make_unique<NotificationFacility>());
  facilities_.emplace("Window", std::make_unique<WindowFacility>(host));
  http_ = std::make_unique<http::HttpFacility>(std::move(settings.http_allowlist),
                                               settings.product_name + "/" + settings.version);
}

FacilityRouter::~FacilityRouter() = default;

void FacilityRouter::dispatch(const std::string& module, const nlohmann::json& message,
                              commands::ReplyFn reply) {
  if (module == "Http") {
    http_->handle(message, std::move(reply));
    return;
  }
  const auto facility = facilities_.find(module);
  if (facility == facilities_.end()) {
    reply(Reply::failure(module_not_enabled(module)));
    return;
  }
  auto operation = http::string_field(message, "cmd");
  if (!operation) {
    reply(Reply::failure(operation.error()));
    return;
  }
  std::optional<Outcome> outcome;
  try {
    outcome = facility->second->call(operation.value(), message);
  } catch (const std::exception& e) {
    // Whatever went wrong inside, the page gets its one answer.
    outcome = Outcome{Error{e.what()}};
  }
  if (!outcome) {
    reply(Reply::failure(operation_refused(module, operation.value())));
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
