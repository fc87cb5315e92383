#include "host/facilities/app_facility.hpp"

#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using commands::Outcome;

AppFacility::AppFacility(AppIdentity identity) : identity_(std::move(identity)) {}

AppFacility::Operations AppFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 3> kTable{{
      {"getName",
       [](AppFacility& app, const Json&) { return Outcome{Json(app.identity_.product_name)}; }},
      {"getVersion",
       [](AppFacility& app, const Json&) { return Outcome{Json(app.identity_.version)}; }},
      {"getShellVersion",
       [](AppFacility& app, const Json&) { return Outcome{Json(app.identity_.shell_version())}; }},
  }};
  static_assert(commands::names_exactly(kTable, config::kAppOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
