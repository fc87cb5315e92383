#include "host/app/windows_facilities.hpp"

#include "host/config/facility_operations.hpp"
#include "host/facilities/facility_router.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::app {

std::unique_ptr<commands::FacilityDispatcher> windows_facilities(const config::HostConfig& config) {
  facilities::FacilityRouter::Modules modules;
  modules.emplace(config::kHttpOperations.module,
                  std::make_unique<http::HttpFacility>(config.http_allowlist,
                                                       config.identity.product_name + "/" +
                                                           config.identity.version_text));
  return std::make_unique<facilities::FacilityRouter>(std::move(modules), config.facilities);
}

} // namespace tovanel::app
