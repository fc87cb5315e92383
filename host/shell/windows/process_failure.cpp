#include "host/shell/windows/process_failure.hpp"

namespace tovanel::shell::win32 {

WebViewFailure webview_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
  case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
    return WebViewFailure::browser_gone;
  case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    return WebViewFailure::page_gone;
  case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
    return WebViewFailure::page_unresponsive;
  default:
    return WebViewFailure::other;
  }
}

PageProcessEnd page_process_end(COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  return reason == COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY ? PageProcessEnd::out_of_memory
                                                                    : PageProcessEnd::crashed;
}

} // namespace tovanel::shell::win32
