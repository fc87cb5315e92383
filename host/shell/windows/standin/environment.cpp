// Test-only WebView2 stand-in (never shipped): the environment.
#include "host/shell/windows/standin/environment.hpp"

#include <cstdio>

#include "host/shell/windows/standin/controller.hpp"
#include "host/shell/windows/standin/event_args.hpp"

namespace tovanel::standin {

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (handler == nullptr || parent == nullptr || !::IsWindow(parent)) {
    return E_INVALIDARG;
  }
  if (view_made_) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  view_made_ = true;
  auto done = ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  auto self = ComRef<ICoreWebView2Environment>::share(this);
  link_->request(
      Json{{"op", "createView"},
           {"parentVisible", ::IsWindowVisible(parent) != FALSE},
           {"background", colour_fields(background_)}},
      [link = link_, done, self, parent, background = background_](const Json& answer) {
        if (const auto error = answer_error(answer); !error.empty()) {
          std::fprintf(stderr, "webview2 stand-in: the driver cannot make the page: %s\n",
                       error.c_str());
          done->Invoke(E_FAIL, nullptr);
          return;
        }
        auto view = ComRef<WebView>::adopt(new WebView(link, self));
        auto controller =
            ComRef<Controller>::adopt(new Controller(link, std::move(view), parent, background));
        done->Invoke(S_OK, controller.get());
      });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = new WebResourceResponse(content, status, utf8_of(reason), utf8_of(headers));
  return S_OK;
}

} // namespace tovanel::standin
