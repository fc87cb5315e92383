#pragma once
// What the program leaves in its own environment for the WebView2 loader,
// which reads it when the environment is created.
//
// The loader lets environment variables override what the program asks for:
// extra browser arguments (a DevTools port open to any local program), a
// browser from another folder, another profile, another release channel, a
// script debugger's pipe. Any user can set them without administrator
// rights, so the shipped program removes them; a developer build keeps them.
// The page's colour goes in WEBVIEW2_DEFAULT_BACKGROUND_COLOR, which the
// runtime shows before the web view is first given a colour.
#include <array>
#include <string>

#include "host/config/page_background.hpp"

namespace tovanel::shell {

/// The loader's documented overrides.
inline constexpr std::array<const wchar_t*, 8> kLoaderOverrides{
    L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
    L"WEBVIEW2_USER_DATA_FOLDER",
    L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
    L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
    L"WEBVIEW2_RELEASE_CHANNELS",
    L"WEBVIEW2_CHANNEL_SEARCH_KIND",
    L"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",
    L"WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER"};

inline constexpr wchar_t kDefaultBackgroundVariable[] = L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR";

/// `colour`, opaque, as the runtime reads the variable: AARRGGBB in hex.
std::wstring default_background_text(config::Rgb colour);

/// Sets the background variable to `background` and, unless
/// `keep_overrides`, removes every override of kLoaderOverrides.
void prepare_loader_environment(config::Rgb background, bool keep_overrides);

} // namespace tovanel::shell
