// The Windows backend of shell::MainWindow: a Win32 window whose WebView2 web
// view shows the console from the private origin. This layer only wires the
// web view's events to the decisions of webview_policy.hpp and the handlers
// it is given; everything it decides is tested there.
#include <windows.h>

#include <shlwapi.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "WebView2.h"
#include "host/common/com_ref.hpp"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/browser_rules.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/page_failure_rule.hpp"
#include "host/shell/page_policy.hpp"
#include "host/shell/windows/com_handler.hpp"
#include "host/shell/windows/loader_environment.hpp"
#include "host/shell/windows/permission_policy.hpp"
#include "host/shell/windows/posted_tasks.hpp"
#include "host/shell/windows/process_failure.hpp"
#include "host/shell/windows/request_filter.hpp"
#include "host/shell/windows/webview_loader.hpp"
#include "host/shell/windows/webview_policy.hpp"
#include "host/shell/windows/window_icon.hpp"
#include "host/shell/windows/window_owners.hpp"
#include "host/shell/windows/window_state.hpp"

namespace tovanel::shell {
using namespace win32;

namespace {

constexpr wchar_t kWindowClass[] = L"TovanelAgentMain";

using EnvironmentCreated =
    ComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
               IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
               ICoreWebView2Environment*>;
using ControllerCreated = ComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     HRESULT, ICoreWebView2Controller*>;
using MessageReceived = ComHandler<ICoreWebView2WebMessageReceivedEventHandler,
                                   IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebMessageReceivedEventArgs*>;
using NavigationStarting = ComHandler<ICoreWebView2NavigationStartingEventHandler,
                                      IID_ICoreWebView2NavigationStartingEventHandler,
                                      ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested = ComHandler<ICoreWebView2NewWindowRequestedEventHandler,
                                      IID_ICoreWebView2NewWindowRequestedEventHandler,
                                      ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ResourceRequested = ComHandler<ICoreWebView2WebResourceRequestedEventHandler,
                                     IID_ICoreWebView2WebResourceRequestedEventHandler,
                                     ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using ProcessFailed =
    ComHandler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
               ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using PermissionRequested = ComHandler<ICoreWebView2PermissionRequestedEventHandler,
                                       IID_ICoreWebView2PermissionRequestedEventHandler,
                                       ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;
using PermissionStateSet = ComHandler<ICoreWebView2SetPermissionStateCompletedHandler,
                                      IID_ICoreWebView2SetPermissionStateCompletedHandler, HRESULT>;
using DownloadStarting = ComHandler<ICoreWebView2DownloadStartingEventHandler,
                                    IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                    ICoreWebView2DownloadStartingEventArgs*>;
using ScriptExecuted = ComHandler<ICoreWebView2ExecuteScriptCompletedHandler,
                                  IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

// A text the web view allocated, as UTF-8; freed here.
std::string take_text(LPWSTR text) {
  const TaskMemory<wchar_t> owned(text);
  return owned ? to_utf8(owned.get()) : std::string();
}

} // namespace

struct MainWindow::Impl {
  IconOwner small_icon; // first: it outlives the window that shows it
  WindowOwner window;   // empty once the window is destroyed
  ResourceHandler resources;
  MessageHandler messages;
  std::string start_url;
  config::Rgb background;      // under the page until it paints
  std::string runtime_version; // the WebView2 runtime's, e.g. "120.0.2210.91"
  ComRef<ICoreWebView2Environment> environment;
  ComRef<ICoreWebView2Controller> controller;
  ComRef<ICoreWebView2> webview;
  std::optional<std::string> failure; // why the run must end with an error
  PageFailureRule page_failures{[] { return std::chrono::steady_clock::now(); }};
  std::shared_ptr<PostedTasks> tasks = std::make_shared<PostedTasks>();

  ~Impl() {
    tasks->close();
    close_web_view();
    environment.reset();
    if (window) {
      ::SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
      window.reset();
    }
  }

  // WebView2 closes a view itself once its parent window is gone, and fails
  // every later call: it is closed here while the window still stands.
  void close_web_view() {
    webview.reset();
    if (controller) {
      controller->Close();
      controller.reset();
    }
  }

  // Ends the run with `why` as its error.
  void fail(std::string why) {
    if (!failure) {
      failure = std::move(why);
    }
    ::PostQuitMessage(1);
  }

  // A start-up call's result: a failure ends the run with "{what}: {reason}".
  bool check(HRESULT hr, std::string_view what) {
    if (FAILED(hr)) {
      fail(std::string(what) + ": " + hresult_text(hr));
      return false;
    }
    return true;
  }

  void fit_web_view() const {
    RECT bounds{};
    if (controller && window && ::GetClientRect(window.get(), &bounds)) {
      controller->put_Bounds(bounds);
    }
  }

  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* created) {
    if (!window) {
      return S_OK; // closed during start-up: the run ends as the user asked
    }
    if (FAILED(result) || created == nullptr) {
      fail("cannot create the WebView2 environment: " + hresult_text(result));
      return S_OK;
    }
    environment = ComRef<ICoreWebView2Environment>::share(created);
    LPWSTR version = nullptr;
    if (SUCCEEDED(environment->get_BrowserVersionString(&version)) && version != nullptr) {
      runtime_version = take_text(version);
    }
    const auto handler = ControllerCreated::make(
        [this](HRESULT r, ICoreWebView2Controller* c) { return controller_created(r, c); });
    check(environment->CreateCoreWebView2Controller(window.get(), handler.get()),
          "cannot create the web view");
    return S_OK;
  }

  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* created) {
    if (!window) {
      if (created != nullptr) {
        created->Close();
      }
      return S_OK;
    }
    if (FAILED(result) || created == nullptr) {
      fail("cannot create the web view: " + hresult_text(result));
      return S_OK;
    }
    controller = ComRef<ICoreWebView2Controller>::share(created);
    // Minimised meanwhile: hidden, like a web view of a window minimised
    // later, until WM_SIZE restores it.
    if (::IsIconic(window.get())) {
      controller->put_IsVisible(FALSE);
    }
    if (!check(controller->get_CoreWebView2(webview.put()), "cannot reach the web view")) {
      return S_OK;
    }
    if (!webview) {
      fail("cannot reach the web view: it gave none");
      return S_OK;
    }
    // Nothing is loaded until every rule is in place.
    if (apply_settings() && paint_background() && subscribe_events() &&
        check(add_request_filter(*webview.get(), to_wide(kWebViewRequestFilter).value().c_str()),
              "cannot filter the web view's requests")) {
      give_origin_permissions([this] { load_page(); });
    }
    return S_OK;
  }

  bool load_start_page() {
    return check(webview->Navigate(to_wide(start_url).value_or(L"").c_str()),
                 "cannot load the console's page");
  }

  void load_page() {
    if (!window) {
      return; // closed while the permissions were being set
    }
    if (load_start_page()) {
      fit_web_view();
      controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
  }

  // Gives the console's origin its Agent permissions in the profile, where the
  // runtime can (ICoreWebView2Profile4), then calls `then` once the runtime
  // has taken them: workers ask no PermissionRequested, and the page's first
  // request to the Agent must not wait for a prompt. A runtime without the
  // interface, or one that refuses a kind it does not know yet, is left to
  // the PermissionRequested answer.
  void give_origin_permissions(std::function<void()> then) {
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
    const auto origin = to_wide(kWebViewOrigin).value();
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
      if (FAILED(profile4->SetPermissionState(kind, origin.c_str(),
                                              COREWEBVIEW2_PERMISSION_STATE_ALLOW, done.get()))) {
        finish();
      }
    }
  }

  // Every setting before the first Navigate: a change made after a
  // navigation has started applies only from the next one.
  bool apply_settings() {
    const BrowserRules wanted = browser_rules(kDeveloperBuild);
    ComRef<ICoreWebView2Settings> settings;
    if (!check(webview->get_Settings(settings.put()), "cannot read the web view's settings")) {
      return false;
    }
    // Settings6 holds every setting below, from 3 (the browser's keys) to 6 (swipes).
    ComRef<ICoreWebView2Settings6> all;
    if (!check(settings->QueryInterface(IID_ICoreWebView2Settings6,
                                        reinterpret_cast<void**>(all.put())),
               "the WebView2 runtime is too old")) {
      return false;
    }
    const auto on = [](bool value) -> BOOL { return value ? TRUE : FALSE; };
    const std::pair<HRESULT, const char*> results[] = {
        {all->put_AreDevToolsEnabled(on(wanted.dev_tools)), "cannot set DevTools"},
        {all->put_AreDefaultContextMenusEnabled(on(wanted.default_context_menus)),
         "cannot set the context menu"},
        {all->put_AreBrowserAcceleratorKeysEnabled(on(wanted.browser_accelerator_keys)),
         "cannot set the browser's keys"},
        {all->put_IsPinchZoomEnabled(on(wanted.pinch_zoom)), "cannot set pinch zoom"},
        {all->put_IsZoomControlEnabled(on(wanted.zoom_control)), "cannot set the zoom keys"},
        {all->put_IsSwipeNavigationEnabled(on(wanted.swipe_navigation)),
         "cannot set swipe navigation"},
        {all->put_IsStatusBarEnabled(on(wanted.status_bar)), "cannot set the status bar"},
        {all->put_IsGeneralAutofillEnabled(on(wanted.general_autofill)), "cannot set autofill"},
        {all->put_IsPasswordAutosaveEnabled(on(wanted.password_autosave)),
         "cannot set password saving"},
    };
    for (const auto& [result, what] : results) {
      if (!check(result, what)) {
        return false;
      }
    }
    // Files dragged onto the window are not handed to the page.
    ComRef<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller4,
                                             reinterpret_cast<void**>(controller4.put())))) {
      controller4->put_AllowExternalDrop(FALSE);
    }
    return true;
  }

  // The web view shows the page's colour before and between its documents
  // (white otherwise), set before anything is loaded.
  bool paint_background() {
    ComRef<ICoreWebView2Controller2> controller2;
    if (!check(controller->QueryInterface(IID_ICoreWebView2Controller2,
                                          reinterpret_cast<void**>(controller2.put())),
               "the WebView2 runtime is too old")) {
      return false;
    }
    const COREWEBVIEW2_COLOR colour{255, background.red, background.green, background.blue};
    return check(controller2->put_DefaultBackgroundColor(colour),
                 "cannot set the web view's background");
  }

  // Each subscription is checked: a missing handler would let the page past a rule.
  template <class Handler, class Add> bool subscribe(const ComRef<Handler>& handler, Add add) {
    EventRegistrationToken token;
    return check(add(handler.get(), &token), "cannot subscribe to the web view's events");
  }

  bool subscribe_events() {
    ComRef<ICoreWebView2_4> webview4;
    if (!check(
            webview->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(webview4.put())),
            "the WebView2 runtime is too old")) {
      return false;
    }
    auto keep_on_origin = [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
      LPWSTR uri = nullptr;
      const std::string target = SUCCEEDED(a->get_Uri(&uri)) ? take_text(uri) : std::string();
      if (!accept_navigation(kWebViewOrigin, target)) {
        std::cerr << navigation_refusal(target) << std::endl;
        a->put_Cancel(TRUE);
      }
      return S_OK;
    };
    return subscribe(MessageReceived::make(
                         [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                           return message_received(a);
                         }),
                     [this](auto* h, auto* t) { return webview->add_WebMessageReceived(h, t); }) &&
           subscribe(NavigationStarting::make(keep_on_origin),
                     [this](auto* h, auto* t) { return webview->add_NavigationStarting(h, t); }) &&
           subscribe(
               NavigationStarting::make(keep_on_origin),
               [this](auto* h, auto* t) { return webview->add_FrameNavigationStarting(h, t); }) &&
           subscribe(NewWindowRequested::make(
                         [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
                           LPWSTR uri = nullptr;
                           a->get_Uri(&uri);
                           std::cerr << navigation_refusal(take_text(uri)) << std::endl;
                           a->put_Handled(TRUE); // handled, and no window given: none opens
                           return S_OK;
                         }),
                     [this](auto* h, auto* t) { return webview->add_NewWindowRequested(h, t); }) &&
           subscribe(
               ResourceRequested::make(
                   [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
                     return answer_request(a);
                   }),
               [this](auto* h, auto* t) { return webview->add_WebResourceRequested(h, t); }) &&
           subscribe(
               ProcessFailed::make([this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
                 return process_failed(a);
               }),
               [this](auto* h, auto* t) { return webview->add_ProcessFailed(h, t); }) &&
           subscribe(PermissionRequested::make(
                         [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
                           return answer_permission(a);
                         }),
                     [this](auto* h, auto* t) { return webview->add_PermissionRequested(h, t); }) &&
           subscribe(
               DownloadStarting::make(
                   [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* a) {
                     ComRef<ICoreWebView2DownloadOperation> download;
                     LPWSTR uri = nullptr;
                     if (SUCCEEDED(a->get_DownloadOperation(download.put())) && download) {
                       download->get_Uri(&uri);
                     }
                     std::cerr << download_refusal(take_text(uri)) << std::endl;
                     a->put_Handled(TRUE);
                     return a->put_Cancel(TRUE);
                   }),
               [&webview4](auto* h, auto* t) { return webview4->add_DownloadStarting(h, t); });
  }

  static HRESULT answer_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
    COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
    args->get_PermissionKind(&kind);
    LPWSTR uri = nullptr;
    const std::string requester = SUCCEEDED(args->get_Uri(&uri)) ? take_text(uri) : std::string();
    // The answer holds for this request only: one kept in the profile would
    // outlive the rule that gave it (a denial would stick after an update).
    ComRef<ICoreWebView2PermissionRequestedEventArgs3> args3;
    if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2PermissionRequestedEventArgs3,
                                       reinterpret_cast<void**>(args3.put())))) {
      args3->put_SavesInProfile(FALSE);
    }
    return args->put_State(permission_answer(kWebViewOrigin, kind, requester));
  }

  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    if (FAILED(args->get_ProcessFailedKind(&kind))) {
      return S_OK;
    }
    switch (webview_failure(kind)) {
    case WebViewFailure::browser_gone:
      fail(std::string(kBrowserProcessEnded));
      break;
    case WebViewFailure::page_gone: {
      COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
      ComRef<ICoreWebView2ProcessFailedEventArgs2> args2;
      if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2,
                                         reinterpret_cast<void**>(args2.put())))) {
        args2->get_Reason(&reason);
      }
      page_failed(page_failures.process_ended(page_process_end(reason)));
      break;
    }
    case WebViewFailure::page_unresponsive:
      page_failed(page_failures.unresponsive());
      break;
    case WebViewFailure::other:
      break;
    }
    return S_OK;
  }

  // The runtime leaves an error page, or a hung one, until the page is loaded
  // again; the page's state is gone either way, so it starts over.
  void page_failed(const PageFailureAction& action) {
    if (action.step == PageFailureAction::end_run) {
      fail(action.line);
    } else if (action.step == PageFailureAction::reload) {
      std::cerr << action.line << std::endl;
      load_start_page();
    }
  }

  HRESULT message_received(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // This event carries the main frame's messages only: Source is its document.
    LPWSTR source = nullptr;
    const std::string from = SUCCEEDED(args->get_Source(&source)) ? take_text(source) : "";
    LPWSTR text = nullptr;
    const bool is_text = SUCCEEDED(args->TryGetWebMessageAsString(&text)) && text != nullptr;
    const std::string message = take_text(text);
    if (auto refused = message_refusal(kWebViewOrigin, from, is_text)) {
      std::cerr << *refused << std::endl;
      return S_OK;
    }
    messages(message);
    return S_OK;
  }

  // The web view's response object for `response`.
  HRESULT make_response(const WebResponse& response, ICoreWebView2WebResourceResponse** out) {
    ComRef<IStream> body; // none for an empty body
    if (!response.body.empty()) {
      body.reset(
          ::SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
      if (!body) {
        return E_OUTOFMEMORY;
      }
    }
    const auto reason = to_wide(response.reason).value_or(L"");
    const auto headers = to_wide(response.headers).value_or(L"");
    return environment->CreateWebResourceResponse(body.get(), response.status, reason.c_str(),
                                                  headers.c_str(), out);
  }

  // Every filtered request gets a response: one left without would go on to
  // whatever listens on 127.0.0.1:80.
  HRESULT answer_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComRef<ICoreWebView2WebResourceRequest> request;
    std::string url;
    LPWSTR uri = nullptr;
    if (SUCCEEDED(args->get_Request(request.put())) && request &&
        SUCCEEDED(request->get_Uri(&uri))) {
      url = take_text(uri);
    }
    ComRef<ICoreWebView2WebResourceResponse> answer;
    HRESULT hr = make_response(webview_resource_response(resources, url), answer.put());
    if (FAILED(hr)) {
      hr = make_response(not_found_response(), answer.put());
    }
    if (SUCCEEDED(hr)) {
      hr = args->put_Response(answer.get());
    }
    if (FAILED(hr)) {
      fail("cannot answer a request of the web view: " + hresult_text(hr));
    }
    return S_OK;
  }

  // Client size of the window for its inner size in logical pixels, at `dpi`.
  static SIZE frame_size(int width, int height, DWORD style, UINT dpi) {
    dpi = dpi != 0 ? dpi : 96; // none known: the system's default
    RECT frame{0, 0, ::MulDiv(width, static_cast<int>(dpi), 96),
               ::MulDiv(height, static_cast<int>(dpi), 96)};
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
      if (self != nullptr && self->controller) {
        // A minimised window's web view is hidden, so the page can idle.
        self->controller->put_IsVisible(w == SIZE_MINIMIZED ? FALSE : TRUE);
        self->fit_web_view();
      }
      return 0;
    case WM_MOVE:
    case WM_MOVING: // a drag without the window's contents shown sends only this
      if (self != nullptr && self->controller) {
        self->controller->NotifyParentWindowPositionChanged();
      }
      return message == WM_MOVING ? TRUE : 0;
    case WM_DPICHANGED: {
      // Windows suggests the same logical size at the new monitor's DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      if (self != nullptr && self->controller) {
        self->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      return 0;
    case kRunPostedTasks:
      if (self != nullptr) {
        self->tasks->run();
      }
      return 0;
    case WM_ENDSESSION:
      // The session ends, or an installer's Restart Manager asks the console
      // to close (ENDSESSION_CLOSEAPP) so it can replace the program: the
      // window closes as when its user closes it.
      if (w) {
        ::DestroyWindow(window); // the window then goes through WM_DESTROY
      }
      return 0;
    case WM_DESTROY:
      if (self != nullptr) {
        self->close_web_view(); // first: the window's children go after this message
        static_cast<void>(self->window.release()); // the system destroys it
        self->tasks->close();                      // a worker's late reply has no page to go to
        ::PostQuitMessage(0);
      }
      return 0;
    default:
      return ::DefWindowProcW(window, message, w, l);
    }
  }
};

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MainWindow::~MainWindow() = default;

Result<std::unique_ptr<MainWindow>>
MainWindow::open(const WindowOptions& options, ResourceHandler resources, MessageHandler messages) {
  // Before the loader is asked anything: it reads its overrides, and the
  // first colour of the web view, from this process's environment.
  prepare_loader_environment(options.window.background, kDeveloperBuild);
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) {
    return Error{"cannot start COM: " + hresult_text(com)};
  }
  auto loader = load_webview2_loader();
  if (!loader) {
    return Error{loader.error()};
  }
  // Without the runtime nothing can be shown: fail before any window appears.
  auto version = webview2_runtime_version(loader.value());
  if (!version) {
    return Error{version.error()};
  }

  auto impl = std::make_unique<Impl>();
  impl->runtime_version = std::move(version.value());
  impl->resources = std::move(resources);
  impl->messages = std::move(messages);
  impl->start_url = origin_page_url(kWebViewOrigin, options.start_page);
  impl->background = options.window.background;

  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &Impl::procedure;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));  // the program's own icon group
  type.lpszClassName = kWindowClass;
  // The window is the page's colour while the web view starts, not unpainted
  // black; the class owns the brush.
  const config::Rgb& colour = options.window.background;
  type.hbrBackground = ::CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
  if (::RegisterClassExW(&type) == 0 && type.hbrBackground != nullptr) {
    ::DeleteObject(type.hbrBackground); // no class took it
  }

  const DWORD style = options.window.resizable
                          ? WS_OVERLAPPEDWINDOW
                          : (WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  const auto title = to_wide(options.window.title).value_or(L"");
  impl->window.reset(::CreateWindowExW(0, kWindowClass, title.c_str(), style, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                       nullptr, type.hInstance, nullptr));
  if (!impl->window) {
    return Error{"cannot create the window: " + system_error_text(::GetLastError())};
  }
  // The inner size is in logical pixels, at the DPI of the monitor the
  // system placed the window on (the program is per-monitor DPI aware).
  const SIZE size = Impl::frame_size(options.window.width, options.window.height, style,
                                     ::GetDpiForWindow(impl->window.get()));
  ::SetWindowPos(impl->window.get(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowLongPtrW(impl->window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  impl->small_icon.reset(icon_from_rgba(options.window.icon_size, options.window.icon_rgba));
  if (impl->small_icon) {
    ::SendMessageW(impl->window.get(), WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(impl->small_icon.get()));
  }
  ::ShowWindow(impl->window.get(), SW_SHOWNORMAL);
  ::UpdateWindow(impl->window.get());
  ::SetForegroundWindow(impl->window.get());
  impl->tasks->attach(impl->window.get());

  // The user data folder keeps the profile (local storage with the Agent's
  // address) in its EBWebView subfolder, across restarts.
  const auto data = to_wide(options.data_dir);
  if (!data) {
    return Error{"the web view's data folder is not valid UTF-8"};
  }
  Impl* raw = impl.get();
  const auto handler = EnvironmentCreated::make(
      [raw](HRESULT r, ICoreWebView2Environment* e) { return raw->environment_created(r, e); });
  const HRESULT hr =
      loader.value().create_environment(nullptr, data->c_str(), nullptr, handler.get());
  if (FAILED(hr)) {
    return Error{"cannot create the WebView2 environment: " + hresult_text(hr)};
  }
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::run_script(const std::string& script) {
  if (!impl_->window || !impl_->webview) {
    return; // closing, or nothing loaded yet
  }
  auto report = [](HRESULT hr) {
    std::cerr << "A script for the page did not run: " << hresult_text(hr) << std::endl;
  };
  const auto text = to_wide(script);
  if (!text) {
    report(E_INVALIDARG);
    return;
  }
  const auto done = ScriptExecuted::make([report](HRESULT hr, LPCWSTR) {
    if (FAILED(hr)) {
      report(hr);
    }
    return S_OK;
  });
  const HRESULT hr = impl_->webview->ExecuteScript(text->c_str(), done.get());
  if (FAILED(hr)) {
    report(hr);
  }
}

facilities::WindowState MainWindow::window_state() const {
  if (!impl_->window) {
    return {};
  }
  return window_state_of(read_window_facts(impl_->window.get()));
}

std::optional<facilities::MonitorInfo> MainWindow::current_monitor() const {
  if (!impl_->window) {
    return std::nullopt;
  }
  return read_monitor(::MonitorFromWindow(impl_->window.get(), MONITOR_DEFAULTTONEAREST));
}

std::optional<facilities::MonitorInfo> MainWindow::primary_monitor() const {
  return read_monitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<facilities::MonitorInfo> MainWindow::available_monitors() const {
  return read_all_monitors();
}

TaskPoster MainWindow::main_thread_poster() const {
  return impl_->tasks->poster();
}

std::string MainWindow::shell_version() const {
  return impl_->runtime_version;
}

Result<void> MainWindow::run() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (impl_->failure) {
    return Error{*impl_->failure};
  }
  return {};
}

} // namespace tovanel::shell
