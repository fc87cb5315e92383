#pragma once
// What the console's five allowlist patterns admit, written out by hand
// rather than through the glob matcher, so the two can be held against each other.
#include <string_view>

namespace tovanel::hostile {

/// For a canonical URL: http on localhost at port 9000, 9002 or 9003 with any
/// path; http with three dots and later a "/" after the scheme; http whose
/// text ends in "/" (or "\"). Everything else, https included, is refused.
bool console_allowlist_admits(std::string_view canonical);

} // namespace tovanel::hostile
