// Test-only WebView2 stand-in (never shipped): the web view's profile.
#include "standin/loader/profile.hpp"

#include <cstdio>

namespace tovanel::standin {

HRESULT Profile::SetPermissionState(COREWEBVIEW2_PERMISSION_KIND kind, LPCWSTR origin,
                                    COREWEBVIEW2_PERMISSION_STATE state,
                                    ICoreWebView2SetPermissionStateCompletedHandler* handler) {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  if (origin == nullptr || *origin == L'\0' || state < COREWEBVIEW2_PERMISSION_STATE_DEFAULT ||
      state > COREWEBVIEW2_PERMISSION_STATE_DENY) {
    return E_INVALIDARG;
  }
  auto done = ComRef<ICoreWebView2SetPermissionStateCompletedHandler>::share(handler);
  link_->request(Json{{"op", "setPermission"},
                      {"kind", static_cast<int>(kind)},
                      {"origin", utf8_of(origin)},
                      {"state", static_cast<int>(state)}},
                 [done](const Json& answer) {
                   const auto error = answer_error(answer);
                   if (!error.empty()) {
                     std::fprintf(stderr, "webview2 stand-in: setPermission failed: %s\n",
                                  error.c_str());
                   }
                   if (done) {
                     done->Invoke(error.empty() ? S_OK : E_INVALIDARG);
                   }
                 });
  return S_OK;
}

} // namespace tovanel::standin
