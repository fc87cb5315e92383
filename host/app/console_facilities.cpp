#include "host/app/console_facilities.hpp"

#include "host/shell/launcher.hpp"

namespace tovanel::app {

std::unique_ptr<facilities::FacilityRouter> console_facilities(const config::HostConfig& config,
                                                               facilities::HostPort& host) {
  facilities::FacilitySettings settings{config.http_allowlist,
                                        config.data_folders.app_local_data,
                                        config.identity.bundle_identifier,
                                        config.identity.product_name,
                                        config.identity.version_text,
                                        config.shell_open_pattern};
  return std::make_unique<facilities::FacilityRouter>(std::move(settings), host,
                                                      shell::launch_detached);
}

} // namespace tovanel::app
