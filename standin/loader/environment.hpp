#pragma once
// Test-only WebView2 stand-in (never shipped): the environment, one per
// connection to the driver, and the one web view it can make.
#include <string>

#include "WebView2.h"
#include "standin/loader/com_object.hpp"
#include "standin/loader/driver_link.hpp"
#include "standin/loader/own_thread.hpp"

namespace tovanel::standin {

class Environment final : public ComObject<ICoreWebView2Environment, IID_ICoreWebView2Environment> {
public:
  /// `background`: the web view's first default background colour.
  Environment(std::shared_ptr<DriverLink> link, std::string version, COREWEBVIEW2_COLOR background)
      : link_(std::move(link)), version_(std::move(version)), background_(background) {}

  /// The driver has one page per connection: a second call fails with
  /// HRESULT_FROM_WIN32(ERROR_INVALID_STATE). A parent destroyed before the
  /// view is made completes it with E_ABORT, inside that destruction.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* out) override {
    if (const HRESULT hr = thread_.check(); FAILED(hr)) {
      return hr;
    }
    return hand_out_text(version_, out);
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return E_NOTIMPL;
  }

private:
  std::shared_ptr<DriverLink> link_;
  std::string version_;
  COREWEBVIEW2_COLOR background_;
  bool view_made_ = false;
  OwnThread thread_;
};

} // namespace tovanel::standin
