#pragma once
// "App": the application's identity.
//   getName -> "TovanelAgent"   getVersion -> "4.1.3"
//   getShellVersion -> the web view library's version (WebKitGTK)
// Showing and hiding the application are not open.
#include <string>

#include "host/facilities/facility.hpp"

namespace tovanel::facilities {

struct AppIdentity {
  std::string product_name;
  std::string version;
};

class AppFacility final : public ImmediateFacility<config::kAppOperations> {
public:
  explicit AppFacility(AppIdentity identity);
  std::optional<Outcome> call(std::string_view operation, const nlohmann::json& message) override;

private:
  AppIdentity identity_;
};

/// "major.minor.micro" of the WebKitGTK library the program runs with.
std::string shell_version();

} // namespace tovanel::facilities
