#include "host/app/windows_facilities.hpp"

#include "host/facilities/refusal.hpp"
#include "host/http/http_facility.hpp"

namespace tovanel::app {
namespace {

class WindowsFacilities final : public commands::FacilityDispatcher {
public:
  explicit WindowsFacilities(const config::HostConfig& config)
      : http_(config.http_allowlist,
              config.identity.product_name + "/" + config.identity.version_text) {}

  void dispatch(const std::string& module, const Json& message, commands::ReplyFn reply) override {
    if (module == "Http") {
      http_.handle(message, std::move(reply));
      return;
    }
    reply(commands::Reply::failure(facilities::module_not_enabled(module)));
  }

private:
  http::HttpFacility http_;
};

} // namespace

std::unique_ptr<commands::FacilityDispatcher> windows_facilities(const config::HostConfig& config) {
  return std::make_unique<WindowsFacilities>(config);
}

} // namespace tovanel::app
