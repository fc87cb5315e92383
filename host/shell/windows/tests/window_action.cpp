// A test tool run under Wine beside the console program: does to the
// console's window what a user would do with it, from another process as the
// desktop does. `window_action move X Y` moves the window's top-left corner
// to X,Y on the screen; `window_action minimize` and `window_action restore`
// minimise and restore it; `window_action moving` sends it the WM_MOVING of
// a drag that has not moved it yet; `window_action endsession` sends it the
// WM_ENDSESSION of a session ending, or of an installer's Restart Manager
// closing the program (ENDSESSION_CLOSEAPP); `window_action colour` prints
// the colour it shows at the centre of its client area, read from the
// screen, as "R G B". Ends with 0, 1 and a line when the window cannot be
// found or the action fails, 2 for a wrong command line.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string_view>

namespace {

constexpr wchar_t kWindowClass[] = L"TovanelAgentMain";
constexpr DWORD kFindWaitMs = 60000;

int fail(const char* what) {
  std::fprintf(stderr, "window_action: %s (error %lu)\n", what,
               static_cast<unsigned long>(::GetLastError()));
  return 1;
}

int usage() {
  std::fprintf(stderr, "usage: window_action move X Y | minimize | restore | moving | endsession | "
                       "colour\n");
  return 2;
}

bool number(const wchar_t* text, int* out) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || value < -32768 || value > 32767) {
    return false;
  }
  *out = static_cast<int>(value);
  return true;
}

HWND console_window() {
  for (DWORD waited = 0; waited < kFindWaitMs; waited += 100) {
    if (HWND window = ::FindWindowW(kWindowClass, nullptr); window != nullptr) {
      return window;
    }
    ::Sleep(100);
  }
  return nullptr;
}

int print_colour(HWND window) {
  RECT client{};
  if (!::GetClientRect(window, &client)) {
    return fail("cannot read the client area");
  }
  POINT centre{client.right / 2, client.bottom / 2};
  ::ClientToScreen(window, &centre);
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    return fail("cannot read the screen");
  }
  const COLORREF colour = ::GetPixel(screen, centre.x, centre.y);
  ::ReleaseDC(nullptr, screen);
  if (colour == CLR_INVALID) {
    return fail("cannot read the pixel");
  }
  std::printf("%u %u %u\n", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return 0;
}

int act(HWND window, std::wstring_view action, int argc, wchar_t** argv) {
  if (action == L"move" && argc == 4) {
    int x = 0;
    int y = 0;
    if (!number(argv[2], &x) || !number(argv[3], &y)) {
      return usage();
    }
    return ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : fail("cannot move the window");
  }
  if ((action == L"minimize" || action == L"restore") && argc == 2) {
    // ShowWindow answers whether the window was visible before, not success.
    ::ShowWindow(window, action == L"minimize" ? SW_MINIMIZE : SW_RESTORE);
    const bool minimized = ::IsIconic(window) != FALSE;
    return minimized == (action == L"minimize") ? 0 : fail("the window did not change its state");
  }
  if (action == L"moving" && argc == 2) {
    RECT place{};
    if (!::GetWindowRect(window, &place)) {
      return fail("cannot read the window's place");
    }
    return ::SendMessageTimeoutW(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&place),
                                 SMTO_NORMAL, kFindWaitMs, nullptr) != 0
               ? 0
               : fail("the window did not take WM_MOVING");
  }
  if (action == L"endsession" && argc == 2) {
    return ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_NORMAL,
                                 kFindWaitMs, nullptr) != 0
               ? 0
               : fail("the window did not take WM_ENDSESSION");
  }
  if (action == L"colour" && argc == 2) {
    return print_colour(window);
  }
  return usage();
}

} // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) {
    return usage();
  }
  int status = 0;
  if (HWND window = console_window(); window == nullptr) {
    status = fail("no console window");
  } else {
    status = act(window, argv[1], argc, argv);
  }
  ::LocalFree(argv);
  return status;
}
