#pragma once
// The WebView2 loader (WebView2Loader.dll, shipped beside the program), loaded
// at run time from the program's own folder or the system folder only.
#include <windows.h>

#include <string>

#include "WebView2.h"
#include "host/common/result.hpp"

namespace tovanel::shell::win32 {

struct WebView2Loader {
  decltype(&::CreateCoreWebView2EnvironmentWithOptions) create_environment = nullptr;
  decltype(&::GetAvailableCoreWebView2BrowserVersionString) runtime_version = nullptr;
};

/// Fails when the loader is missing or lacks its entry points.
Result<WebView2Loader> load_webview2_loader();

/// The installed runtime's version; fails with a text naming the missing
/// runtime (the usual failure on a machine without it).
Result<std::string> webview2_runtime_version(const WebView2Loader& loader);

/// "{system text} (HRESULT 0x{8 hex digits})".
std::string hresult_text(HRESULT hr);

} // namespace tovanel::shell::win32
