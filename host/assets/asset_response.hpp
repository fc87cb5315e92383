#pragma once
// One file of the private origin as every window and the bridge serve it:
// each backend turns it into its web view's or server's own response.
#include <cstdint>
#include <string>
#include <vector>

namespace tovanel::assets {

/// A 200 answer: the body and the only two headers sent, "Content-Type" and
/// "Access-Control-Allow-Origin".
struct AssetResponse {
  std::vector<std::uint8_t> body;
  std::string content_type;
  std::string allow_origin; // the Access-Control-Allow-Origin value
};

} // namespace tovanel::assets
