#pragma once
// The files of the private origin, as either shell asks for them.
#include <functional>
#include <string_view>

#include "host/assets/asset_response.hpp"
#include "host/common/result.hpp"

namespace tovanel::shell {

/// Answers a request: `url` is the full request URL, `origin` the origin the
/// console is served under. Runs on the main thread.
using ResourceHandler =
    std::function<Result<assets::AssetResponse>(std::string_view url, std::string_view origin)>;

} // namespace tovanel::shell
