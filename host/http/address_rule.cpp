/*
 * Holds URLs to the allowlist in canonical form: a redirect target is canonicalised first, then
 * put through the same check as the page's own URL.
 */
#include "host/http/address_rule.hpp"

#include "host/config/url/canonical_url.hpp"
#include "host/http/transfer.hpp"

namespace tovanel::http {

Result<void> admit_address(const config::HttpAllowlist& allowlist, const std::string& canonical) {
  if (!allowlist.admits(canonical)) {
    return Error{"url not allowed on the configured scope: " + canonical};
  }
  return {};
}

Result<std::string> admit_redirect(const config::HttpAllowlist& allowlist,
                                   std::string_view target) {
  auto canonical = config::canonical_url(target);
  if (!canonical) {
    std::string text = "redirect to an invalid URL `";
    text.append(target).append("`: ").append(canonical.error());
    return Error{network_error(text)};
  }
  if (auto admitted = admit_address(allowlist, canonical.value()); !admitted) {
    // Passed on without network_error, unlike the parse failure above, so a refused redirect reads
    // exactly like a refused first URL.
    return Error{admitted.error()};
  }
  return canonical;
}

} // namespace tovanel::http
