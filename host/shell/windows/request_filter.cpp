// The web view's request filter, by what the runtime offers.
#include "host/shell/windows/request_filter.hpp"

#include "host/common/com_ref.hpp"

namespace tovanel::shell::win32 {

HRESULT add_request_filter(ICoreWebView2& webview, const LPCWSTR uri) {
  ComRef<ICoreWebView2_22> webview22;
  if (SUCCEEDED(webview.QueryInterface(IID_ICoreWebView2_22,
                                       reinterpret_cast<void**>(webview22.put()))) &&
      webview22) {
    return webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
        uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  }
  return webview.AddWebResourceRequestedFilter(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

} // namespace tovanel::shell::win32
