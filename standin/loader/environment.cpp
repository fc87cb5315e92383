// Test-only WebView2 stand-in (never shipped): the environment.
#include "standin/loader/environment.hpp"

#include <cstdio>
#include <memory>

#include "standin/loader/controller.hpp"
#include "standin/loader/event_args.hpp"
#include "standin/loader/parent_watch.hpp"

namespace tovanel::standin {

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  if (handler == nullptr || parent == nullptr || !::IsWindow(parent)) {
    return E_INVALIDARG;
  }
  if (view_made_) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  view_made_ = true;
  // WebView2 completes the creation with E_ABORT, at once, when the parent
  // window goes before the view is made.
  struct Creation {
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done;
    std::unique_ptr<ParentWatch> watch;
    bool aborted = false;
  };
  auto creation = std::make_shared<Creation>();
  creation->done =
      ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  creation->watch = std::make_unique<ParentWatch>(parent, [raw = creation.get()] {
    raw->aborted = true;
    raw->done->Invoke(E_ABORT, nullptr);
  });
  auto self = ComRef<ICoreWebView2Environment>::share(this);
  link_->request(
      Json{{"op", "createView"},
           {"parentVisible", ::IsWindowVisible(parent) != FALSE},
           {"background", colour_fields(background_)}},
      [link = link_, creation, self, parent, background = background_](const Json& answer) {
        creation->watch.reset();
        const auto error = answer_error(answer);
        if (creation->aborted) {
          if (error.empty()) {
            link->request(Json{{"op", "close"}}, [](const Json&) {}); // the page made meanwhile
          }
          return;
        }
        if (!error.empty()) {
          std::fprintf(stderr, "webview2 stand-in: the driver cannot make the page: %s\n",
                       error.c_str());
          creation->done->Invoke(E_FAIL, nullptr);
          return;
        }
        auto view = ComRef<WebView>::adopt(new WebView(link, self));
        auto controller =
            ComRef<Controller>::adopt(new Controller(link, std::move(view), parent, background));
        creation->done->Invoke(S_OK, controller.get());
      });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** out) {
  if (const HRESULT hr = thread_.check(); FAILED(hr)) {
    return hr;
  }
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = new WebResourceResponse(content, status, utf8_of(reason), utf8_of(headers));
  return S_OK;
}

} // namespace tovanel::standin
