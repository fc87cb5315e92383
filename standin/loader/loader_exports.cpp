// Test-only WebView2 stand-in (never shipped): the entry points of
// WebView2Loader.dll. Instead of finding the Edge runtime, the environment
// connects to the driver named by TOVANEL_STANDIN ("127.0.0.1:PORT"), which
// runs a Chromium page on the Linux side of Wine.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "WebView2.h"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "standin/loader/environment.hpp"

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

/// An environment variable's value; nullopt when it is not set.
std::optional<std::wstring> variable(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring value(size, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name, value.data(), size);
  value.resize(n < size ? n : 0);
  return value;
}

/// A variable that overrides what the program passed, as the loader reads it:
/// set and not empty.
std::optional<std::wstring> override_of(const wchar_t* name) {
  auto value = variable(name);
  if (!value || value->empty()) {
    return std::nullopt;
  }
  return value;
}

// The loader's overrides that choose which runtime serves and how it is
// debugged. The stand-in always serves its own engine; they are passed on to
// the driver, which records them.
constexpr const wchar_t* kRuntimeChoices[] = {
    L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"WEBVIEW2_RELEASE_CHANNELS",
    L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",
    L"WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER"};

/// The browser folder the runtime is loaded from: the variable's, else the
/// program's. nullopt: the installed runtime. A folder without the
/// runtime's program fails as the loader fails, with ERROR_FILE_NOT_FOUND.
HRESULT browser_folder(PCWSTR given, std::optional<std::wstring>* out) {
  *out = override_of(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  if (!*out && given != nullptr && *given != L'\0') {
    *out = std::wstring(given);
  }
  if (*out &&
      ::GetFileAttributesW((**out + L"\\msedgewebview2.exe").c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "webview2 stand-in: no WebView2 runtime in the browser folder %s\n",
                 to_utf8(**out).c_str());
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  return S_OK;
}

/// WEBVIEW2_DEFAULT_BACKGROUND_COLOR ("AARRGGBB" in hex, "0x" allowed), the
/// web view's first colour; white when it is not set or not such a value.
COREWEBVIEW2_COLOR first_background() {
  COREWEBVIEW2_COLOR white{255, 255, 255, 255};
  auto text = override_of(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR");
  if (!text) {
    return white;
  }
  std::wstring digits = *text;
  if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) {
    digits.erase(0, 2);
  }
  if (digits.size() != 8 ||
      digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
    return white;
  }
  const unsigned long argb = std::wcstoul(digits.c_str(), nullptr, 16);
  return {static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16),
          static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb)};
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

HRESULT create_environment(PCWSTR browser_executable_folder, PCWSTR user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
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
  std::optional<std::wstring> browser;
  if (const HRESULT hr = browser_folder(browser_executable_folder, &browser); FAILED(hr)) {
    return hr;
  }
  // The loader's variables override what the program passes.
  const auto profile_override = override_of(L"WEBVIEW2_USER_DATA_FOLDER");
  const std::wstring profile =
      full_path(profile_override                                            ? *profile_override
                : user_data_folder != nullptr && *user_data_folder != L'\0' ? user_data_folder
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
  if (const auto forced = override_of(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS")) {
    arguments = to_utf8(*forced);
  }
  Json choices = Json::object();
  for (const wchar_t* name : kRuntimeChoices) {
    if (const auto value = override_of(name)) {
      choices[to_utf8(name)] = to_utf8(*value);
    }
  }
  std::shared_ptr<DriverLink> link;
  if (const HRESULT hr = DriverLink::open(*address, &link); FAILED(hr)) {
    std::fprintf(stderr, "webview2 stand-in: cannot reach the driver at %s (0x%08lX)\n",
                 address->c_str(), static_cast<unsigned long>(hr));
    return hr;
  }
  auto done = ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  Json hello{{"op", "hello"},
             {"profile", *linux_profile},
             {"windowsProfile", to_utf8(profile)},
             {"args", arguments}};
  if (browser) {
    hello["browserExecutableFolder"] = to_utf8(*browser);
  }
  if (!choices.empty()) {
    hello["runtimeChoices"] = std::move(choices);
  }
  link->request(
      std::move(hello), [link, done, background = first_background()](const Json& answer) {
        if (const auto error = answer_error(answer); !error.empty()) {
          std::fprintf(stderr, "webview2 stand-in: the driver refused hello: %s\n", error.c_str());
          done->Invoke(E_FAIL, nullptr);
          return;
        }
        const auto found = answer.find("version");
        auto environment = ComRef<Environment>::adopt(new Environment(
            link,
            found != answer.end() && found->is_string() ? found->get<std::string>() : std::string(),
            background));
        done->Invoke(S_OK, environment.get());
      });
  return S_OK;
}

} // namespace
} // namespace tovanel::standin

extern "C" {

HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return tovanel::standin::create_environment(browserExecutableFolder, userDataFolder, options,
                                              handler);
}

HRESULT STDAPICALLTYPE
CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return tovanel::standin::create_environment(nullptr, nullptr, nullptr, handler);
}

/// With a driver named, the stand-in counts as an installed runtime; its
/// version text says what it is (the engine's own comes with the
/// environment). Without one, it answers as a machine without the runtime.
HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                                    LPWSTR* versionInfo) {
  if (versionInfo == nullptr) {
    return E_POINTER;
  }
  *versionInfo = nullptr;
  if (!tovanel::standin::driver_address()) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::optional<std::wstring> browser;
  if (const HRESULT hr = tovanel::standin::browser_folder(browserExecutableFolder, &browser);
      FAILED(hr)) {
    return hr;
  }
  return tovanel::standin::hand_out_text("stand-in", versionInfo);
}
}
