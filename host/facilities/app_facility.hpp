#pragma once
// "App": the application's identity.
//   getName -> "TovanelAgent"   getVersion -> "4.1.3"
//   getShellVersion -> the version of the web view showing the page
//       (WebKitGTK on Linux, the WebView2 runtime on Windows), as the shell names it
// Showing and hiding the application are not open.
#include <functional>
#include <string>

#include "host/commands/table_facility.hpp"

namespace tovanel::facilities {

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::function<std::string()> shell_version; // asked on each call
};

class AppFacility final : public commands::TableFacility<AppFacility> {
public:
  explicit AppFacility(AppIdentity identity);
  static Operations operations();

private:
  AppIdentity identity_;
};

} // namespace tovanel::facilities
