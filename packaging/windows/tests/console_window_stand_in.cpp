// Holds a window of the console's main window class open, as a running
// console does, for the installer tests. Usage: console_window_stand_in
// READY_FILE SECONDS: the file is written once the window exists; the window
// closes itself after SECONDS, so a test that stops early leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER || message == WM_CLOSE) {
    ::DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_window_stand_in READY_FILE SECONDS\n");
    return 2;
  }
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TovanelAgentMain";
  if (!::RegisterClassW(&window_class)) {
    return 1;
  }
  HWND window =
      ::CreateWindowW(L"TovanelAgentMain", L"Pos Tovanel Agent", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  ::SetTimer(window, 1, static_cast<UINT>(std::atoi(argv[2])) * 1000u, nullptr);
  if (FILE* ready = std::fopen(argv[1], "w")) {
    std::fclose(ready);
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}
