#pragma once
// The list of URL patterns that decides which addresses the HTTP facility may reach.
#include <string>
#include <string_view>
#include <vector>

#include "host/common/result.hpp"
#include "host/config/url/glob_pattern.hpp"

namespace tovanel::config {

class HttpAllowlist {
public:
  /// Each pattern is parsed as a URL, kept in canonical form and compiled as
  /// a glob. A pattern that is not a URL fails with
  /// "scoped URL `{pattern}` is not a valid URL: {reason}"; one that is not a
  /// valid glob with "scoped URL is not a valid glob pattern: `{pattern}`".
  static Result<HttpAllowlist> compile(const std::vector<std::string>& patterns);

  /// True when at least one pattern matches the address's scheme, authority
  /// and path: the canonical text from canonical_url (never the raw text the
  /// page gave) up to its query or fragment. The fragment is never sent, and
  /// the query names no place, so neither can make an address admissible.
  bool admits(std::string_view canonical) const;

  /// The canonical texts of the patterns, in order.
  const std::vector<std::string>& patterns() const { return patterns_; }

private:
  std::vector<std::string> patterns_;
  std::vector<GlobPattern> globs_;
};

} // namespace tovanel::config
