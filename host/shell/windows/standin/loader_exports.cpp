// Test-only WebView2 stand-in (never shipped): the entry points of
// WebView2Loader.dll. Instead of finding the Edge runtime, the environment
// connects to the driver named by TOVANEL_STANDIN ("127.0.0.1:PORT"), which
// runs a Chromium page on the Linux side of Wine.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "WebView2.h"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/standin/environment.hpp"

namespace tovanel::standin {
namespace {

std::optional<std::string> driver_address() {
  wchar_t buffer[256];
  const DWORD n = ::GetEnvironmentVariableW(L"TOVANEL_STANDIN", buffer, 256);
  if (n == 0 || n >= 256) {
    return std::nullopt;
  }
  return to_utf8(std::wstring_view(buffer, n));
}

/// The folder WebView2 uses without one given: "<program file>.WebView2".
std::wstring default_profile() {
  wchar_t program[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  return std::wstring(program, n) + L".WebView2";
}

std::wstring full_path(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
  return n == 0 || n >= MAX_PATH * 4 ? path : std::wstring(buffer, n);
}

/// The Linux path of a Windows one, from Wine's own kernel32 export.
std::optional<std::string> unix_path(const std::wstring& windows) {
  using Convert = char*(CDECL*)(LPCWSTR);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) {
    return std::nullopt;
  }
  char* path = convert(windows.c_str());
  if (path == nullptr) {
    return std::nullopt;
  }
  std::string out(path);
  ::HeapFree(::GetProcessHeap(), 0, path);
  return out;
}

/// WebView2 needs the calling thread in a single-threaded apartment:
/// CO_E_NOTINITIALIZED without COM, RPC_E_CHANGED_MODE in the multithreaded one.
HRESULT apartment_error() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  const HRESULT hr = ::CoGetApartmentType(&type, &qualifier);
  if (FAILED(hr)) {
    return hr; // CO_E_NOTINITIALIZED
  }
  if (type == APTTYPE_STA || type == APTTYPE_MAINSTA) {
    return S_OK;
  }
  // A thread that never initialised COM is in the implicit MTA when another
  // thread made one: for WebView2 it has no COM of its own.
  return type == APTTYPE_MTA && qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA ? CO_E_NOTINITIALIZED
                                                                           : RPC_E_CHANGED_MODE;
}

HRESULT create_environment(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) {
    return E_POINTER;
  }
  if (const HRESULT hr = apartment_error(); FAILED(hr)) {
    return hr;
  }
  const auto address = driver_address();
  if (!address) {
    std::fprintf(stderr, "webview2 stand-in: TOVANEL_STANDIN names no driver\n");
    return HRESULT_FROM_WIN32(ERROR_ENVVAR_NOT_FOUND);
  }
  const std::wstring profile =
      full_path(user_data_folder != nullptr && *user_data_folder != L'\0' ? user_data_folder
                                                                          : default_profile());
  // WebView2 makes the user data folder when it is missing; Wine maps only
  // paths whose parent folders exist.
  const int made = ::SHCreateDirectoryExW(nullptr, profile.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    std::fprintf(stderr, "webview2 stand-in: cannot make the profile folder (error %d)\n", made);
    return HRESULT_FROM_WIN32(made);
  }
  const auto linux_profile = unix_path(profile);
  if (!linux_profile) {
    std::fprintf(stderr, "webview2 stand-in: no Linux path for the profile (not under Wine?)\n");
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  }
  std::string arguments;
  if (options != nullptr) {
    TaskMemory<wchar_t> text;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(text.put())) && text) {
      arguments = to_utf8(text.get());
    }
  }
  std::shared_ptr<DriverLink> link;
  if (const HRESULT hr = DriverLink::open(*address, &link); FAILED(hr)) {
    std::fprintf(stderr, "webview2 stand-in: cannot reach the driver at %s (0x%08lX)\n",
                 address->c_str(), static_cast<unsigned long>(hr));
    return hr;
  }
  auto done = ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  link->request(Json{{"op", "hello"},
                     {"profile", *linux_profile},
                     {"windowsProfile", to_utf8(profile)},
                     {"args", arguments}},
                [link, done](const Json& answer) {
                  if (const auto error = answer_error(answer); !error.empty()) {
                    std::fprintf(stderr, "webview2 stand-in: the driver refused hello: %s\n",
                                 error.c_str());
                    done->Invoke(E_FAIL, nullptr);
                    return;
                  }
                  const auto found = answer.find("version");
                  auto environment = ComRef<Environment>::adopt(new Environment(
                      link, found != answer.end() && found->is_string() ? found->get<std::string>()
                                                                        : std::string()));
                  done->Invoke(S_OK, environment.get());
                });
  return S_OK;
}

} // namespace
} // namespace tovanel::standin

extern "C" {

HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return tovanel::standin::create_environment(userDataFolder, options, handler);
}

HRESULT STDAPICALLTYPE
CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return tovanel::standin::create_environment(nullptr, nullptr, handler);
}

/// With a driver named, the stand-in counts as an installed runtime; its
/// version text says what it is (the engine's own comes with the
/// environment). Without one, it answers as a machine without the runtime.
HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* versionInfo) {
  if (versionInfo == nullptr) {
    return E_POINTER;
  }
  *versionInfo = nullptr;
  if (!tovanel::standin::driver_address()) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  return tovanel::standin::hand_out_text("stand-in", versionInfo);
}
}
