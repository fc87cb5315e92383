#include "host/facilities/app_facility.hpp"

namespace tovanel::facilities {

AppFacility::AppFacility(AppIdentity identity) : identity_(std::move(identity)) {}

std::optional<Outcome> AppFacility::call(std::string_view operation, const nlohmann::json&) {
  if (operation == "getName") {
    return Outcome{nlohmann::json(identity_.product_name)};
  }
  if (operation == "getVersion") {
    return Outcome{nlohmann::json(identity_.version)};
  }
  if (operation == "getShellVersion") {
    return Outcome{nlohmann::json(identity_.shell_version())};
  }
  return std::nullopt;
}

} // namespace tovanel::facilities
