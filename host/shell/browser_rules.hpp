#pragma once
// The browser behaviour every console window keeps, as one plain record that
// each window backend applies in full before its web view loads anything
// (some engines take a change made later only from the next navigation).
// The till's user must not reach DevTools (which calls every open facility
// directly), the default context menu (Back, Reload, Inspect), the browser's
// keys (print, find, reload), zoom by pinch or Ctrl+wheel, swipe navigation
// back and forth, the status bar with link addresses, autofill and password
// saving, or downloads, which would leave files outside the console's data
// folder. A backend whose engine has no such behaviour has nothing to turn
// off for that field.

namespace tovanel::shell {

struct BrowserRules {
  bool dev_tools = false;
  bool default_context_menus = false;
  bool browser_accelerator_keys = false;
  bool pinch_zoom = false;
  bool zoom_control = false;
  bool swipe_navigation = false;
  bool status_bar = false;
  bool general_autofill = false;
  bool password_autosave = false;
  bool downloads = false;
};

#ifdef NDEBUG
inline constexpr bool kDeveloperBuild = false;
#else
inline constexpr bool kDeveloperBuild = true; // keeps DevTools
#endif

/// The rules of a shipped build, or of a developer build, which keeps DevTools.
constexpr BrowserRules browser_rules(bool developer_build) {
  BrowserRules rules;
  rules.dev_tools = developer_build;
  return rules;
}

} // namespace tovanel::shell
