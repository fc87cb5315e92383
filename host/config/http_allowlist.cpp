/*
 * Compiles the configured URL patterns once and then tests addresses against the compiled globs.
 * Patterns go through the same canonical_url as the addresses, so both sides of a match are
 * spelled alike. The first bad pattern fails the whole list.
 */
#include "host/config/http_allowlist.hpp"

#include <algorithm>

#include "host/config/url/canonical_url.hpp"

namespace tovanel::config {

Result<HttpAllowlist> HttpAllowlist::compile(const std::vector<std::string>& patterns) {
  HttpAllowlist list;
  for (const auto& pattern : patterns) {
    auto canonical = canonical_url(pattern);
    if (!canonical) {
      return Error{"scoped URL `" + pattern + "` is not a valid URL: " + canonical.error()};
    }
    auto glob = GlobPattern::compile(canonical.value());
    if (!glob) {
      return Error{"scoped URL is not a valid glob pattern: `" + canonical.value() + "`"};
    }
    list.patterns_.push_back(std::move(canonical.value()));
    list.globs_.push_back(std::move(glob.value()));
  }
  return list;
}

bool HttpAllowlist::admits(std::string_view canonical) const {
  // In canonical text a "?" or "#" can only start the query or the fragment:
  // elsewhere they are percent-encoded.
  const std::string_view place = canonical.substr(0, canonical.find_first_of("?#"));
  return std::any_of(globs_.begin(), globs_.end(),
                     [place](const GlobPattern& g) { return g.matches(place); });
}

} // namespace tovanel::config
