#include "host/facilities/facility_router.hpp"

#include <algorithm>
#include <exception>

#include "host/common/json_fields.hpp"
#include "host/common/refusal.hpp"
#include "host/config/facility_operations.hpp"
#include "host/facilities/event_facility.hpp"

namespace tovanel::facilities {

using commands::Reply;

FacilityRouter::FacilityRouter(Modules modules, std::vector<config::FacilityAccess> access)
    : access_(std::move(access)), modules_(std::move(modules)) {
  if (auto it = modules_.find(config::kEventOperations.module); it != modules_.end()) {
    events_ = dynamic_cast<EventFacility*>(it->second.get());
  }
}

FacilityRouter::~FacilityRouter() = default;

void FacilityRouter::dispatch(const std::string& module, const Json& message,
                              commands::ReplyFn reply) {
  const auto facility = modules_.find(module);
  const auto access = std::find_if(access_.begin(), access_.end(),
                                   [&](const auto& a) { return a.module == module; });
  if (facility == modules_.end() || access == access_.end()) {
    reply(Reply::failure(module_not_enabled(module)));
    return;
  }
  auto operation = string_field(message, "cmd");
  if (!operation) {
    reply(Reply::failure(operation.error()));
    return;
  }
  const std::string& op = operation.value();
  // The one refusal of an operation: one the table does not open.
  if (std::find(access->open.begin(), access->open.end(), op) == access->open.end()) {
    reply(Reply::failure(operation_refused(module, op)));
    return;
  }
  try {
    facility->second->handle(op, message, reply);
  } catch (const std::exception& e) {
    // Whatever went wrong inside, the page gets its one answer. A module that
    // had answered already is not answered twice: the channel keeps only the
    // first reply.
    reply(Reply::failure(e.what()));
  }
}

void FacilityRouter::emit(const std::string& event, const Json& payload) {
  if (events_ != nullptr) {
    events_->emit(event, payload);
  }
}

} // namespace tovanel::facilities
