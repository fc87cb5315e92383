// Test-only WebView2 stand-in (never shipped): wildcard filters.
#include "standin/loader/resource_filter.hpp"

namespace tovanel::standin {

bool wildcard_matches(std::string_view pattern, std::string_view text) {
  // Greedy match with one backtrack point: linear in practice, never
  // exponential.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool any_filter_matches(const std::vector<ResourceFilter>& filters, std::string_view uri,
                        int context, RequestSource source) {
  constexpr int kAllContexts = 0; // COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL
  for (const auto& filter : filters) {
    const bool covered =
        filter.source_kinds ? (*filter.source_kinds & source.kind) != 0 : !source.isolated;
    if ((filter.context == kAllContexts || filter.context == context) && covered &&
        wildcard_matches(filter.uri, uri)) {
      return true;
    }
  }
  return false;
}

} // namespace tovanel::standin
