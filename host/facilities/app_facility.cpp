/*
 * Answers the page's questions about the application from the identity given at construction; the
 * name and version are fixed, while the shell version comes from a callback.
 */
#include "host/facilities/app_facility.hpp"

#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using nlohmann::json;

AppFacility::AppFacility(AppIdentity identity) : identity_(std::move(identity)) {}

AppFacility::Operations AppFacility::operations() {
  static constexpr std::array<commands::Operation<Answer>, 3> kTable{{
      {"getName",
       [](AppFacility& app, const json&) { return Outcome{json(app.identity_.product_name)}; }},
      {"getVersion",
       [](AppFacility& app, const json&) { return Outcome{json(app.identity_.version)}; }},
      {"getShellVersion",
       [](AppFacility& app, const json&) { return Outcome{json(app.identity_.shell_version())}; }},
  }};
  // Stops the build when names_exactly does not accept this table against the configured list, so
  // a change to one needs the other.
  static_assert(commands::names_exactly(kTable, config::kAppOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
