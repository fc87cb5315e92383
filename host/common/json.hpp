#pragma once
// The JSON value of the host: objects keep their members in the order they
// were written, so what the page or a server sends goes on in that order.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/common/result.hpp"

namespace tovanel {

using Json = nlohmann::ordered_json;

/// Deepest nesting of arrays and objects that parse_json accepts. Copying and
/// writing JSON recurse once per level, so the bound keeps them off the end of
/// the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// Reads one JSON text. Members keep their order; a repeated member name keeps
/// its first place and takes the last value. Time grows linearly with the
/// text. Errors: the parser's description (without nlohmann's bracketed id),
/// or "nesting deeper than 256 levels".
Result<Json> parse_json(std::string_view text);

} // namespace tovanel
