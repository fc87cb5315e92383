#include "host/shell/windows/window_frame.hpp"

#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/window_icon.hpp"
#include "host/shell/windows/window_size.hpp"

namespace tovanel::shell::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TovanelAgentMain";

} // namespace

Result<std::unique_ptr<WindowFrame>> WindowFrame::create(const WindowSettings& settings,
                                                         FrameEvents& events) {
  std::unique_ptr<WindowFrame> frame(new WindowFrame(events));
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &WindowFrame::procedure;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));  // the program's own icon group
  type.lpszClassName = kWindowClass;
  // The window is the page's colour while the web view starts, not unpainted
  // black; the class owns the brush.
  const config::Rgb& colour = settings.background;
  type.hbrBackground = ::CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
  if (::RegisterClassExW(&type) == 0 && type.hbrBackground != nullptr) {
    ::DeleteObject(type.hbrBackground); // no class took it
  }

  const DWORD style = settings.resizable
                          ? WS_OVERLAPPEDWINDOW
                          : (WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  const auto title = to_wide(settings.title).value_or(L"");
  frame->window_.reset(::CreateWindowExW(0, kWindowClass, title.c_str(), style, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                         nullptr, type.hInstance, nullptr));
  if (!frame->window_) {
    return Error{"cannot create the window: " + system_error_text(::GetLastError())};
  }
  // At the DPI of the monitor the system placed the window on.
  const PixelSize size = window_size({settings.width, settings.height}, style,
                                     ::GetDpiForWindow(frame->window_.get()));
  ::SetWindowPos(frame->window_.get(), nullptr, 0, 0, size.width, size.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowLongPtrW(frame->window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame.get()));
  frame->small_icon_.reset(icon_from_rgba(settings.icon_size, settings.icon_rgba));
  if (frame->small_icon_) {
    ::SendMessageW(frame->window_.get(), WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(frame->small_icon_.get()));
  }
  return frame;
}

WindowFrame::~WindowFrame() {
  tasks_->close();
  if (window_) {
    ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    window_.reset();
  }
}

void WindowFrame::show() {
  ::ShowWindow(window_.get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.get());
  ::SetForegroundWindow(window_.get());
  tasks_->attach(window_.get());
}

LRESULT CALLBACK WindowFrame::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<WindowFrame*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
  case WM_SIZE:
    if (self != nullptr) {
      self->events_.resized(w == SIZE_MINIMIZED);
    }
    return 0;
  case WM_MOVE:
  case WM_MOVING: // a drag without the window's contents shown sends only this
    if (self != nullptr) {
      self->events_.moved();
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
    if (self != nullptr) {
      self->events_.focused();
    }
    return 0;
  case kRunPostedTasks:
    if (self != nullptr) {
      self->tasks_->run();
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
      self->events_.destroying(); // first: the window's children go after this message
      static_cast<void>(self->window_.release()); // the system destroys it
      self->tasks_->close();                      // a worker's late reply has no page to go to
      ::PostQuitMessage(0);
    }
    return 0;
  default:
    return ::DefWindowProcW(window, message, w, l);
  }
}

} // namespace tovanel::shell::win32
