#include "host/assets/asset_handler.hpp"

#include <optional>

#include "host/assets/asset_path.hpp"
#include "host/assets/media_type.hpp"
#include "host/common/printable.hpp"
#include "host/common/utf8.hpp"

namespace tovanel::assets {
namespace {

struct Found {
  std::string key;
  std::vector<std::uint8_t> body;
};

std::optional<Found> lookup(const EmbeddedAssetTable& table, std::string key) {
  auto body = table.get(key);
  if (!body) {
    return std::nullopt;
  }
  return Found{std::move(key), std::move(*body)};
}

std::optional<Found> find_asset(const EmbeddedAssetTable& table, const std::string& path,
                                std::ostream& diagnostics) {
  if (auto found = lookup(table, asset_key(path))) {
    return found;
  }
  // The path comes from the request: its control characters are written out.
  const std::string shown = escape_controls(path);
  diagnostics << "Asset `" << shown << "` not found; fallback to " << shown << ".html\n";
  if (auto found = lookup(table, asset_key(path + ".html"))) {
    return found;
  }
  if (auto found = lookup(table, asset_key(path + "/index.html"))) {
    return found;
  }
  return lookup(table, "/index.html");
}

} // namespace

Result<AssetResponse> serve_asset(const EmbeddedAssetTable& table, std::string_view url,
                                  std::string_view origin, std::ostream& diagnostics) {
  const std::string path = requested_path(url, origin);
  auto found = find_asset(table, path, diagnostics);
  if (!found) {
    return Error{"asset not found: " + path};
  }

  AssetResponse response;
  response.body = std::move(found->body);
  const std::string_view bytes(reinterpret_cast<const char*>(response.body.data()),
                               response.body.size());
  if (found->key.ends_with(".html") && !is_valid_utf8(bytes)) {
    // Pages go out as UTF-8 text; anything invalid in them becomes U+FFFD.
    const std::string text = replace_invalid_utf8(bytes);
    response.body.assign(text.begin(), text.end());
  }
  response.content_type = media_type_for(path, response.body);
  response.allow_origin = origin;
  return response;
}

} // namespace tovanel::assets
