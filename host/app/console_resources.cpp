#include "host/app/console_resources.hpp"

#include <iostream>

#include "host/assets/asset_handler.hpp"
#include "host/assets/asset_table.hpp"

namespace tovanel::app {

shell::ResourceHandler console_resources() {
  return [](std::string_view url, std::string_view origin) -> Result<shell::PageResource> {
    auto asset = assets::serve_asset(assets::embedded_interface(), url, origin, std::cerr);
    if (!asset) {
      return Error{asset.error()};
    }
    return shell::PageResource{std::move(asset.value().body), std::move(asset.value().content_type),
                               std::move(asset.value().allow_origin)};
  };
}

} // namespace tovanel::app
