#pragma once
// Test-only WebView2 stand-in (never shipped): WebView2's web resource
// filters. A filter's URI is a wildcard text (`*` any run of characters, `?`
// exactly one) matched against the whole request URI; its context matches
// the request's, and COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL matches any. A
// filter of AddWebResourceRequestedFilterWithRequestSourceKinds sees requests
// of the source kinds it names; one of the deprecated
// AddWebResourceRequestedFilter sees the page's own process only, not frames
// of other sites (each in a process of its own) or workers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovanel::standin {

struct ResourceFilter {
  std::string uri;
  int context = 0;
  /// COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS; none for the deprecated call.
  std::optional<std::uint32_t> source_kinds;
  bool operator==(const ResourceFilter&) const = default;
};

/// Where a request comes from, as the driver tags it.
struct RequestSource {
  std::uint32_t kind = 1; // COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT
  bool isolated = false;  // from a frame of another process or a worker
};

bool wildcard_matches(std::string_view pattern, std::string_view text);
bool any_filter_matches(const std::vector<ResourceFilter>& filters, std::string_view uri,
                        int context, RequestSource source = {});

} // namespace tovanel::standin
