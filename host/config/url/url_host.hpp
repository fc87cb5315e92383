#pragma once
// Host parsing of URLs: domains, IPv4 and IPv6 addresses, opaque hosts.
#include <string>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::config {

/// Parses the host of an http, https, ws, wss, ftp or file URL and gives its
/// serialisation: IPv6 in brackets and compressed, IPv4 in dotted decimal
/// (whatever number forms were given), a domain in lower-case ASCII
/// (international names in their "xn--" form). `input` may be empty only for
/// file URLs; the caller decides that.
Result<std::string> parse_special_host(std::string_view input);

/// Host of a URL of any other scheme: an IPv6 literal, else the text kept as
/// written with control and non-ASCII bytes percent-encoded.
Result<std::string> parse_opaque_host(std::string_view input);

} // namespace tovanel::config
