#pragma once
// Test-only WebView2 stand-in (never shipped): WebView2's web resource
// filters. A filter's URI is a wildcard text (`*` any run of characters, `?`
// exactly one) matched against the whole request URI; its context matches
// the request's, and COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL matches any.
#include <string>
#include <string_view>
#include <vector>

namespace tovanel::standin {

struct ResourceFilter {
  std::string uri;
  int context = 0;
};

bool wildcard_matches(std::string_view pattern, std::string_view text);
bool any_filter_matches(const std::vector<ResourceFilter>& filters, std::string_view uri,
                        int context);

} // namespace tovanel::standin
