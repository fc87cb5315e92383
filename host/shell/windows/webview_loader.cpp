#include "host/shell/windows/webview_loader.hpp"

#include <cstdio>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {

std::string hresult_text(HRESULT hr) {
  std::string text = system_error_text(static_cast<unsigned long>(hr));
  text.erase(text.rfind(" (os error "));
  char code[32];
  std::snprintf(code, sizeof code, " (HRESULT 0x%08lX)", static_cast<unsigned long>(hr));
  return text + code;
}

Result<WebView2Loader> load_webview2_loader() {
  // Never from the current folder or PATH, where another DLL could be planted.
  HMODULE module =
      ::LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return Error{"cannot load WebView2Loader.dll: " + system_error_text(::GetLastError())};
  }
  WebView2Loader loader;
  loader.create_environment =
      reinterpret_cast<decltype(loader.create_environment)>(reinterpret_cast<void*>(
          ::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  loader.runtime_version =
      reinterpret_cast<decltype(loader.runtime_version)>(reinterpret_cast<void*>(
          ::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  if (loader.create_environment == nullptr || loader.runtime_version == nullptr) {
    return Error{"WebView2Loader.dll lacks its entry points"};
  }
  return loader;
}

Result<std::string> webview2_runtime_version(const WebView2Loader& loader) {
  TaskMemory<wchar_t> version;
  const HRESULT hr = loader.runtime_version(nullptr, version.put());
  if (FAILED(hr) || !version) {
    return Error{
        "the Microsoft Edge WebView2 runtime is not installed: " +
        (FAILED(hr) ? hresult_text(hr) : hresult_text(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)))};
  }
  return to_utf8(version.get());
}

} // namespace tovanel::shell::win32
