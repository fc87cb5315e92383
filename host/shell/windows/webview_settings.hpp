#pragma once
// What a new WebView2 view is set to before it loads anything: the browser
// rules every window keeps (browser_rules.hpp), the page's colour under it,
// no files dropped onto the page, and the console origin's Agent
// permissions in the profile. A change made after a navigation has started
// applies only from the next one, so the view calls these first.
#include <functional>
#include <string_view>

#include "WebView2.h"
#include "host/common/result.hpp"
#include "host/config/page_background.hpp"
#include "host/shell/browser_rules.hpp"

namespace tovanel::shell::win32 {

/// Sets every rule of `rules` the runtime has a setting for, and turns off
/// drops of outside files where it can. Fails with "{what}: {reason}" at the
/// first setting the runtime refuses, or "the WebView2 runtime is too old:
/// ..." without the settings' interface.
Result<void> apply_browser_rules(ICoreWebView2* webview, ICoreWebView2Controller* controller,
                                 const BrowserRules& rules);

/// The view shows `colour` before and between its documents (white otherwise).
Result<void> paint_background(ICoreWebView2Controller* controller, config::Rgb colour);

/// Gives `origin` its Agent permissions in the profile, where the runtime
/// can (ICoreWebView2Profile4), then calls `then` once the runtime has taken
/// them: workers ask no PermissionRequested, and the page's first request to
/// the Agent must not wait for a prompt. A runtime without the interface, or
/// one that refuses a kind it does not know yet, is left to the
/// PermissionRequested answer (permission_policy.hpp).
void give_origin_permissions(ICoreWebView2* webview, std::string_view origin,
                             std::function<void()> then);

} // namespace tovanel::shell::win32
