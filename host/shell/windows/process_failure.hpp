#pragma once
// What one of the web view's process failures is to the window. Whether a
// failure of the page's own process reloads the page or ends the run is the
// failure rule's (host/shell/page_failure_rule.hpp), as in every window.
#include <string_view>

#include "WebView2.h"
#include "host/shell/page_failure_rule.hpp"

namespace tovanel::shell::win32 {

enum class WebViewFailure {
  /// The browser process ended: the runtime closes the web view with it, and
  /// only a new environment, a start-up of its own, would bring one back.
  /// The run ends with kBrowserProcessEnded.
  browser_gone,
  /// The page's render process ended; the runtime shows an error page until
  /// the page is loaded again.
  page_gone,
  /// One report that the page's render process does not answer; the runtime
  /// repeats it while that lasts.
  page_unresponsive,
  /// A frame's render process, the GPU process or a utility process: the
  /// runtime restarts it or does without, and the page carries on.
  other,
};

inline constexpr std::string_view kBrowserProcessEnded = "the web view's browser process ended";

WebViewFailure webview_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

/// How the page's process ended, from the failure's reason.
PageProcessEnd page_process_end(COREWEBVIEW2_PROCESS_FAILED_REASON reason);

} // namespace tovanel::shell::win32
