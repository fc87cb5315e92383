#pragma once
// Answers the web view's requests to the private origin from the asset table.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/asset_response.hpp"
#include "host/assets/asset_table.hpp"
#include "host/common/result.hpp"

namespace tovanel::assets {

/// `url` is the full request URL (e.g. "tovanel://localhost/register?x=1");
/// `origin` the private origin ("tovanel://localhost"), stripped from the
/// front of the URL and sent back as the allowed origin. Tries the requested
/// path, then path + ".html" (writing "Asset `{path}` not found; fallback to
/// {path}.html" to `diagnostics` first), then path + "/index.html", then the
/// start page. Fails with "asset not found: {path}" when all miss.
Result<AssetResponse> serve_asset(const EmbeddedAssetTable& table, std::string_view url,
                                  std::string_view origin, std::ostream& diagnostics);

} // namespace tovanel::assets
