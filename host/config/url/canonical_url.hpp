#pragma once
// Canonical text of an absolute URL, parsed the way browsers parse URLs.
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::config {

/// Parses an absolute URL by URL rules and gives its canonical text: scheme
/// and host lower-cased, default port dropped (80 http, 443 https), path
/// normalised (dot segments, encoded dot segments, "\" as "/") and
/// percent-encoded, query and fragment kept (percent-encoded where needed).
/// Leading and trailing spaces and control characters are dropped, tabs and
/// line breaks inside removed. Error texts: "relative URL without a base",
/// "empty host", "invalid port number", "invalid IPv4 address",
/// "invalid IPv6 address", "invalid domain character",
/// "invalid international domain name".
Result<std::string> canonical_url(std::string_view text);

} // namespace tovanel::config
