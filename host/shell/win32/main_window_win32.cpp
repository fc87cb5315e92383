// The Windows backend of shell::MainWindow: a Win32 window whose WebView2 web
// view shows the console from the private origin. This layer only wires the
// web view's events to the decisions of webview_policy.hpp and the handlers
// it is given; everything it decides is tested there.
#include <windows.h>

#include <shlwapi.h>

#include <optional>
#include <string>

#include "WebView2.h"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/win32/com_handler.hpp"
#include "host/shell/win32/posted_tasks.hpp"
#include "host/shell/win32/webview_loader.hpp"
#include "host/shell/win32/webview_policy.hpp"
#include "host/shell/win32/window_state_win32.hpp"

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

// A text the web view allocated, as UTF-8; freed here.
std::string take_text(LPWSTR text) {
  if (text == nullptr) {
    return {};
  }
  std::string out = to_utf8(text);
  ::CoTaskMemFree(text);
  return out;
}

// The 16 x 16 RGBA image as a 32-bit icon (BGRA rows, alpha kept).
HICON icon_from_rgba(int size, const std::vector<std::uint8_t>& rgba) {
  if (size <= 0 || rgba.size() != static_cast<std::size_t>(size) * size * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size; // rows top to bottom
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (color == nullptr) {
    return nullptr;
  }
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i];
    out[i + 3] = rgba[i + 3];
  }
  HBITMAP mask = ::CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(color);
  return icon;
}

} // namespace

struct MainWindow::Impl {
  HWND window = nullptr;
  HICON small_icon = nullptr;
  ResourceHandler resources;
  MessageHandler messages;
  std::string start_url;
  std::string runtime_version; // the WebView2 runtime's, e.g. "120.0.2210.91"
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
  std::optional<std::string> failure; // why the run must end with an error

  ~Impl() {
    attach_task_window(nullptr);
    if (controller) {
      controller->Close();
    }
    webview.reset();
    controller.reset();
    environment.reset();
    if (window != nullptr) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      ::DestroyWindow(window);
    }
    if (small_icon != nullptr) {
      ::DestroyIcon(small_icon);
    }
  }

  // Ends the run with `why` as its error.
  void fail(std::string why) {
    if (!failure) {
      failure = std::move(why);
    }
    ::PostQuitMessage(1);
  }

  void fit_web_view() const {
    if (controller) {
      RECT bounds;
      ::GetClientRect(window, &bounds);
      controller->put_Bounds(bounds);
    }
  }

  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* created) {
    if (FAILED(result) || created == nullptr) {
      fail("cannot create the WebView2 environment: " + hresult_text(result));
      return S_OK;
    }
    environment.share(created);
    auto* handler = ControllerCreated::make(
        [this](HRESULT r, ICoreWebView2Controller* c) { return controller_created(r, c); });
    const HRESULT hr = environment->CreateCoreWebView2Controller(window, handler);
    handler->Release();
    if (FAILED(hr)) {
      fail("cannot create the web view: " + hresult_text(hr));
    }
    return S_OK;
  }

  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* created) {
    if (FAILED(result) || created == nullptr) {
      fail("cannot create the web view: " + hresult_text(result));
      return S_OK;
    }
    controller.share(created);
    controller->get_CoreWebView2(webview.put());
    fit_web_view();
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);

    // Files dragged onto the window are not handed to the page.
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller4,
                                             reinterpret_cast<void**>(controller4.put())))) {
      controller4->put_AllowExternalDrop(FALSE);
    }

    EventRegistrationToken token;
    auto subscribe = [&token](auto* handler, auto add) {
      add(handler, &token);
      handler->Release();
    };
    subscribe(
        MessageReceived::make([this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
          LPWSTR source = nullptr;
          a->get_Source(&source);
          LPWSTR text = nullptr;
          const bool is_text = SUCCEEDED(a->TryGetWebMessageAsString(&text));
          const std::string from = take_text(source);
          const std::string message = take_text(text);
          // This event carries the main frame's messages only.
          if (is_text && accept_web_message(from, true)) {
            messages(message);
          }
          return S_OK;
        }),
        [this](auto* h, auto* t) { return webview->add_WebMessageReceived(h, t); });
    auto keep_on_origin = [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
      LPWSTR uri = nullptr;
      a->get_Uri(&uri);
      if (!accept_navigation(take_text(uri))) {
        a->put_Cancel(TRUE);
      }
      return S_OK;
    };
    subscribe(NavigationStarting::make(keep_on_origin),
              [this](auto* h, auto* t) { return webview->add_NavigationStarting(h, t); });
    subscribe(NavigationStarting::make(keep_on_origin),
              [this](auto* h, auto* t) { return webview->add_FrameNavigationStarting(h, t); });
    subscribe(
        NewWindowRequested::make([](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
          a->put_Handled(TRUE); // handled, and no window given: none opens
          return S_OK;
        }),
        [this](auto* h, auto* t) { return webview->add_NewWindowRequested(h, t); });
    subscribe(ResourceRequested::make(
                  [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
                    return answer_request(a);
                  }),
              [this](auto* h, auto* t) { return webview->add_WebResourceRequested(h, t); });
    subscribe(ProcessFailed::make([this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
                COREWEBVIEW2_PROCESS_FAILED_KIND kind;
                a->get_ProcessFailedKind(&kind);
                if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                  fail("the web view's browser process ended");
                }
                return S_OK;
              }),
              [this](auto* h, auto* t) { return webview->add_ProcessFailed(h, t); });

    const auto filter = to_wide(kWebViewRequestFilter).value();
    webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    webview->Navigate(to_wide(start_url).value_or(L"").c_str());
    return S_OK;
  }

  HRESULT answer_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    args->get_Request(request.put());
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    const auto response = webview_resource_response(resources, take_text(uri));
    if (!response) {
      return S_OK; // no content for this request
    }
    ComPtr<IStream> body(
        ::SHCreateMemStream(response->body.data(), static_cast<UINT>(response->body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    const auto reason = to_wide(response->reason).value_or(L"OK");
    const auto headers = to_wide(response->headers).value_or(L"");
    if (SUCCEEDED(environment->CreateWebResourceResponse(
            body.get(), response->status, reason.c_str(), headers.c_str(), answer.put()))) {
      args->put_Response(answer.get());
    }
    return S_OK;
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
      if (self != nullptr) {
        self->fit_web_view();
      }
      return 0;
    case WM_SETFOCUS:
      if (self != nullptr && self->controller) {
        self->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      return 0;
    case kRunPostedTasks:
      run_posted_tasks();
      return 0;
    case WM_ENDSESSION:
      // The session ends, or an installer's Restart Manager asks the console
      // to close (ENDSESSION_CLOSEAPP) so it can replace the program: the
      // window closes as when its user closes it.
      if (w) {
        ::DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      if (self != nullptr) {
        self->window = nullptr;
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

  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &Impl::procedure;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));  // the program's own icon group
  type.lpszClassName = kWindowClass;
  ::RegisterClassExW(&type);

  // The inner size is in logical pixels: scaled to the system's DPI, plus the frame.
  const DWORD style = options.window.resizable
                          ? WS_OVERLAPPEDWINDOW
                          : (WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  RECT frame{0, 0, ::MulDiv(options.window.width, dpi, 96),
             ::MulDiv(options.window.height, dpi, 96)};
  ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  const auto title = to_wide(options.window.title).value_or(L"");
  impl->window = ::CreateWindowExW(
      0, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
      frame.bottom - frame.top, nullptr, nullptr, type.hInstance, nullptr);
  if (impl->window == nullptr) {
    return Error{"cannot create the window: " + system_error_text(::GetLastError())};
  }
  ::SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  impl->small_icon = icon_from_rgba(options.window.icon_size, options.window.icon_rgba);
  if (impl->small_icon != nullptr) {
    ::SendMessageW(impl->window, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(impl->small_icon));
  }
  ::ShowWindow(impl->window, SW_SHOWNORMAL);
  ::UpdateWindow(impl->window);
  ::SetForegroundWindow(impl->window);
  attach_task_window(impl->window);

  // The user data folder keeps the profile (local storage with the Agent's
  // address) in its EBWebView subfolder, across restarts.
  const auto data = to_wide(options.data_dir);
  if (!data) {
    return Error{"the web view's data folder is not valid UTF-8"};
  }
  Impl* raw = impl.get();
  auto* handler = EnvironmentCreated::make(
      [raw](HRESULT r, ICoreWebView2Environment* e) { return raw->environment_created(r, e); });
  const HRESULT hr = loader.value().create_environment(nullptr, data->c_str(), nullptr, handler);
  handler->Release();
  if (FAILED(hr)) {
    return Error{"cannot create the WebView2 environment: " + hresult_text(hr)};
  }
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::run_script(const std::string& script) {
  if (impl_->webview) {
    const auto text = to_wide(script);
    if (text) {
      impl_->webview->ExecuteScript(text->c_str(), nullptr);
    }
  }
}

facilities::WindowState MainWindow::window_state() const {
  if (impl_->window == nullptr) {
    return {};
  }
  return window_state_of(read_window_facts(impl_->window));
}

std::optional<facilities::MonitorInfo> MainWindow::current_monitor() const {
  if (impl_->window == nullptr) {
    return std::nullopt;
  }
  return read_monitor(::MonitorFromWindow(impl_->window, MONITOR_DEFAULTTONEAREST));
}

std::optional<facilities::MonitorInfo> MainWindow::primary_monitor() const {
  return read_monitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<facilities::MonitorInfo> MainWindow::available_monitors() const {
  return read_all_monitors();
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
