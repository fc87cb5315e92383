// A test tool run under Wine beside the console program: it closes the
// console's window so that an answer already on its way reaches the window's
// thread only after the close. It holds that thread, posts WM_CLOSE, creates
// the file named by its one argument (the WebView2 stand-in's driver sends
// its held answer once the file exists), gives the answer time to be posted,
// and lets the thread go on. The thread then finds the close first in its
// queue and the answer after it. Ends with 0, or 1 and a line on failure.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "host/common/windows/handle_owners.hpp"

namespace {

constexpr wchar_t kWindowClass[] = L"TovanelAgentMain";
constexpr DWORD kFindWaitMs = 60000;
constexpr DWORD kAnswerWaitMs = 2000;

int fail(const char* what) {
  std::fprintf(stderr, "close_while_held: %s (error %lu)\n", what,
               static_cast<unsigned long>(::GetLastError()));
  return 1;
}

} // namespace

int main() {
  int argc = 0;
  const tovanel::LocalMemory<wchar_t*> args(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  if (!args || argc != 2) {
    std::fprintf(stderr, "usage: close_while_held RELEASE_FILE\n");
    return 2;
  }
  HWND window = nullptr;
  for (DWORD waited = 0; window == nullptr && waited < kFindWaitMs; waited += 100) {
    window = ::FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) {
      ::Sleep(100);
    }
  }
  if (window == nullptr) {
    return fail("no console window");
  }
  const tovanel::HandleOwner thread(
      ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(window, nullptr)));
  if (!thread) {
    return fail("cannot open the window's thread");
  }
  if (::SuspendThread(thread.get()) == static_cast<DWORD>(-1)) {
    return fail("cannot hold the window's thread");
  }
  int status = 0;
  if (!::PostMessageW(window, WM_CLOSE, 0, 0)) {
    status = fail("cannot post WM_CLOSE");
  } else {
    if (!tovanel::FileOwner(::CreateFileW(args.get()[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr))) {
      status = fail("cannot create the release file");
    } else {
      ::Sleep(kAnswerWaitMs);
    }
  }
  ::ResumeThread(thread.get());
  return status;
}
