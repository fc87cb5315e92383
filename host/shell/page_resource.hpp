#pragma once
// The files of the private origin, as either shell asks for them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell {

/// One file, as the asset handler answers it.
struct PageResource {
  std::vector<std::uint8_t> body;
  std::string content_type;
  std::string allow_origin; // the Access-Control-Allow-Origin value
};

/// Answers a request: `url` is the full request URL, `origin` the origin the
/// console is served under. Runs on the main thread.
using ResourceHandler =
    std::function<Result<PageResource>(std::string_view url, std::string_view origin)>;

} // namespace tovanel::shell
