#include "host/facilities/notification_facility.hpp"

namespace tovanel::facilities {

std::optional<Outcome> NotificationFacility::call(std::string_view operation,
                                                  const nlohmann::json&) {
  if (operation == "isPermissionGranted") {
    return Outcome{nlohmann::json(false)};
  }
  if (operation == "requestPermission") {
    return Outcome{nlohmann::json("denied")};
  }
  return std::nullopt;
}

} // namespace tovanel::facilities
