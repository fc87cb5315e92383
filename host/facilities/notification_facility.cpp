#include "host/facilities/notification_facility.hpp"

#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using nlohmann::json;

NotificationFacility::Operations NotificationFacility::operations() {
  static constexpr std::array<commands::Operation<Answer>, 2> kTable{{
      {"isPermissionGranted",
       [](NotificationFacility&, const json&) { return Outcome{json(false)}; }},
      {"requestPermission",
       [](NotificationFacility&, const json&) { return Outcome{json("denied")}; }},
  }};
  static_assert(commands::names_exactly(kTable, config::kNotificationOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
