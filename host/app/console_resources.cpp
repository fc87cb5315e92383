#include "host/app/console_resources.hpp"

#include <iostream>

#include "host/assets/asset_handler.hpp"
#include "host/assets/asset_table.hpp"

namespace tovanel::app {

shell::ResourceHandler console_resources() {
  return [](std::string_view url, std::string_view origin) {
    return assets::serve_asset(assets::embedded_interface(), url, origin, std::cerr);
  };
}

} // namespace tovanel::app
