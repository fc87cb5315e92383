#pragma once
// The HTTP facility's one rule on the addresses it contacts, applied to the
// page's URL before anything touches the network and to every redirect target
// before it is followed, so that both are refused in the same words.
#include <string>
#include <string_view>

#include "host/common/result.hpp"
#include "host/config/http_allowlist.hpp"

namespace tovanel::http {

/// Nothing when the allowlist admits `canonical` (a URL in its canonical
/// text), else "url not allowed on the configured scope: {canonical}".
Result<void> admit_address(const config::HttpAllowlist& allowlist, const std::string& canonical);

/// The canonical text of a redirect target that the rule admits; a target
/// that is no URL fails with "Network Error: redirect to an invalid URL
/// `{target}`: {reason}".
Result<std::string> admit_redirect(const config::HttpAllowlist& allowlist, std::string_view target);

} // namespace tovanel::http
