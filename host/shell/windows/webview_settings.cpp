#include "host/shell/windows/webview_settings.hpp"

#include <memory>
#include <string>
#include <utility>

#include "host/common/com_ref.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/permission_policy.hpp"
#include "host/shell/windows/webview_handlers.hpp"
#include "host/shell/windows/webview_loader.hpp"

namespace tovanel::shell::win32 {
namespace {

Result<void> checked(HRESULT hr, std::string_view what) {
  if (FAILED(hr)) {
    return Error{std::string(what) + ": " + hresult_text(hr)};
  }
  return {};
}

} // namespace

Result<void> apply_browser_rules(ICoreWebView2* webview, ICoreWebView2Controller* controller,
                                 const BrowserRules& rules) {
  ComRef<ICoreWebView2Settings> settings;
  if (auto read =
          checked(webview->get_Settings(settings.put()), "cannot read the web view's settings");
      !read) {
    return read;
  }
  // Settings6 holds every setting below, from 3 (the browser's keys) to 6 (swipes).
  ComRef<ICoreWebView2Settings6> all;
  if (auto found = checked(
          settings->QueryInterface(IID_ICoreWebView2Settings6, reinterpret_cast<void**>(all.put())),
          "the WebView2 runtime is too old");
      !found) {
    return found;
  }
  const auto on = [](bool value) -> BOOL { return value ? TRUE : FALSE; };
  const std::pair<HRESULT, const char*> results[] = {
      {all->put_AreDevToolsEnabled(on(rules.dev_tools)), "cannot set DevTools"},
      {all->put_AreDefaultContextMenusEnabled(on(rules.default_context_menus)),
       "cannot set the context menu"},
      {all->put_AreBrowserAcceleratorKeysEnabled(on(rules.browser_accelerator_keys)),
       "cannot set the browser's keys"},
      {all->put_IsPinchZoomEnabled(on(rules.pinch_zoom)), "cannot set pinch zoom"},
      {all->put_IsZoomControlEnabled(on(rules.zoom_control)), "cannot set the zoom keys"},
      {all->put_IsSwipeNavigationEnabled(on(rules.swipe_navigation)),
       "cannot set swipe navigation"},
      {all->put_IsStatusBarEnabled(on(rules.status_bar)), "cannot set the status bar"},
      {all->put_IsGeneralAutofillEnabled(on(rules.general_autofill)), "cannot set autofill"},
      {all->put_IsPasswordAutosaveEnabled(on(rules.password_autosave)),
       "cannot set password saving"},
  };
  for (const auto& [result, what] : results) {
    if (auto set = checked(result, what); !set) {
      return set;
    }
  }
  // Files dragged onto the window are not handed to the page.
  ComRef<ICoreWebView2Controller4> controller4;
  if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller4,
                                           reinterpret_cast<void**>(controller4.put())))) {
    controller4->put_AllowExternalDrop(FALSE);
  }
  return {};
}

Result<void> paint_background(ICoreWebView2Controller* controller, config::Rgb colour) {
  ComRef<ICoreWebView2Controller2> controller2;
  if (auto found = checked(controller->QueryInterface(IID_ICoreWebView2Controller2,
                                                      reinterpret_cast<void**>(controller2.put())),
                           "the WebView2 runtime is too old");
      !found) {
    return found;
  }
  const COREWEBVIEW2_COLOR opaque{255, colour.red, colour.green, colour.blue};
  return checked(controller2->put_DefaultBackgroundColor(opaque),
                 "cannot set the web view's background");
}

void give_origin_permissions(ICoreWebView2* webview, std::string_view origin,
                             std::function<void()> then) {
  ComRef<ICoreWebView2_13> webview13;
  ComRef<ICoreWebView2Profile> profile;
  ComRef<ICoreWebView2Profile4> profile4;
  if (FAILED(webview->QueryInterface(IID_ICoreWebView2_13,
                                     reinterpret_cast<void**>(webview13.put()))) ||
      FAILED(webview13->get_Profile(profile.put())) || !profile ||
      FAILED(profile->QueryInterface(IID_ICoreWebView2Profile4,
                                     reinterpret_cast<void**>(profile4.put())))) {
    then();
    return;
  }
  auto waiting = std::make_shared<std::size_t>(kOriginPermissions.size());
  auto one_done = [waiting, then] {
    if (--*waiting == 0) {
      then();
    }
  };
  const auto wide_origin = to_wide(origin).value();
  for (const auto kind : kOriginPermissions) {
    // Each kind counts once, whether it completes, fails at once, or both.
    auto counted = std::make_shared<bool>(false);
    auto finish = [one_done, counted] {
      if (!std::exchange(*counted, true)) {
        one_done();
      }
    };
    const auto done = PermissionStateSet::make([finish](HRESULT) {
      finish();
      return S_OK;
    });
    if (FAILED(profile4->SetPermissionState(kind, wide_origin.c_str(),
                                            COREWEBVIEW2_PERMISSION_STATE_ALLOW, done.get()))) {
      finish();
    }
  }
}

} // namespace tovanel::shell::win32
