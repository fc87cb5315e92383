#pragma once
// Which of the web view's requests reach its WebResourceRequested handlers.
// The deprecated AddWebResourceRequestedFilter covers the main frame and
// frames in its process only; a runtime with ICoreWebView2_22 also raises the
// requests of frames of other sites and of workers, for the source kinds
// named, so that no request of the console's origin reaches the network.
#include "WebView2.h"

namespace tovanel::shell::win32 {

/// Adds a filter for `uri` in every resource context, from every request
/// source where the runtime offers it, with the older call otherwise. Gives
/// the runtime's result.
HRESULT add_request_filter(ICoreWebView2& webview, LPCWSTR uri);

} // namespace tovanel::shell::win32
