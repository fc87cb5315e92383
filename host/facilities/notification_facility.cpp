#include "host/facilities/notification_facility.hpp"

#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using commands::Outcome;

NotificationFacility::Operations NotificationFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 2> kTable{{
      {"isPermissionGranted",
       [](NotificationFacility&, const Json&) { return Outcome{Json(false)}; }},
      {"requestPermission",
       [](NotificationFacility&, const Json&) { return Outcome{Json("denied")}; }},
  }};
  static_assert(commands::names_exactly(kTable, config::kNotificationOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
