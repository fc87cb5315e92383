#include "host/facilities/app_facility.hpp"

#include <webkit2/webkit2.h>

namespace tovanel::facilities {

std::string shell_version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

AppFacility::AppFacility(AppIdentity identity) : identity_(std::move(identity)) {}

std::optional<Outcome> AppFacility::call(std::string_view operation, const nlohmann::json&) {
  if (operation == "getName") {
    return Outcome{nlohmann::json(identity_.product_name)};
  }
  if (operation == "getVersion") {
    return Outcome{nlohmann::json(identity_.version)};
  }
  if (operation == "getShellVersion") {
    return Outcome{nlohmann::json(shell_version())};
  }
  return std::nullopt;
}

} // namespace tovanel::facilities
