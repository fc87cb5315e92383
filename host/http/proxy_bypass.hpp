#pragma once
// Which requests go without a proxy whatever the environment asks for: those
// to a loopback host. A proxy reads "localhost" as itself, and the Agent's
// traffic on this machine has no business leaving it; browsers keep loopback
// off their proxies the same way. The proxy variables (and "no_proxy") still
// apply to every other host, as libcurl reads them.
#include <string_view>

namespace tovanel::http {

/// True for "localhost" and its subdomains (any case, with or without the
/// final dot), IPv4 addresses in 127.0.0.0/8, and the IPv6 addresses ::1
/// and ::ffff:127.0.0.0/104 (in brackets, as a URL writes them).
bool is_loopback_host(std::string_view host);

/// True when the host of `url`, as libcurl reads it, is a loopback host.
bool is_loopback_url(const char* url);

} // namespace tovanel::http
