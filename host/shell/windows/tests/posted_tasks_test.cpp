#include "host/shell/windows/posted_tasks.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/main_thread.hpp"

namespace tovanel::shell::win32 {
namespace {

LRESULT CALLBACK run_tasks(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kRunPostedTasks) {
    run_posted_tasks();
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

// Tasks posted from other threads, before and after the window exists, run on
// the window's thread, in order, once its message loop turns.
TEST(PostedTasks, RunOnTheWindowsThreadInOrder) {
  std::vector<int> ran;
  std::vector<DWORD> threads;
  auto task = [&](int n) {
    return [&ran, &threads, n] {
      ran.push_back(n);
      threads.push_back(::GetCurrentThreadId());
    };
  };
  post_to_main(task(1)); // before any window: waits
  ASSERT_TRUE(ran.empty());

  WNDCLASSW type{};
  type.lpfnWndProc = run_tasks;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = L"TovanelPostedTasksTest";
  ::RegisterClassW(&type);
  HWND window = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  attach_task_window(window);
  std::thread worker([&] {
    post_to_main(task(2));
    post_to_main(task(3));
  });
  worker.join();
  EXPECT_TRUE(ran.empty()); // nothing runs inside post_to_main

  MSG message;
  while (ran.size() < 3 && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  attach_task_window(nullptr);
  ::DestroyWindow(window);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  for (DWORD id : threads) {
    EXPECT_EQ(id, ::GetCurrentThreadId());
  }
}

// A worker's reply that comes while or after the window closes never runs: it
// would call into a window that is gone.
TEST(PostedTasks, NoneRunOnceTheWindowCloses) {
  int ran = 0;
  post_to_main([&ran] { ++ran; }); // waiting when the window closes
  close_task_window();
  std::thread worker([&ran] { post_to_main([&ran] { ++ran; }); });
  worker.join();
  run_posted_tasks();
  EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace tovanel::shell::win32
