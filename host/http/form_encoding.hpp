#pragma once
// application/x-www-form-urlencoded text, used for a form body and for query
// parameters appended to a request URL.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovanel::http {

using NameValue = std::pair<std::string, std::string>;

/// "name=value&..." with every byte outside [A-Za-z0-9*-._] percent-encoded and
/// a space written as "+".
std::string form_urlencode(const std::vector<NameValue>& pairs);

/// The URL with the pairs appended to its query (after any query it already
/// has); a fragment stays at the end.
std::string append_query(std::string_view url, const std::vector<NameValue>& pairs);

/// The URL without its fragment: what goes on the wire.
std::string without_fragment(std::string_view url);

} // namespace tovanel::http
