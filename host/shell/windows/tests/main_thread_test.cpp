#include "host/shell/windows/main_thread.hpp"

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

LRESULT CALLBACK run_tasks(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kRunPostedTasks) {
    reinterpret_cast<PostedTasks*>(::GetWindowLongPtrW(window, GWLP_USERDATA))->run();
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

// A message-only window that runs `tasks` when woken, as the main window does.
HWND task_window(PostedTasks& tasks) {
  WNDCLASSW type{};
  type.lpfnWndProc = run_tasks;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = L"TovanelPostedTasksTest";
  ::RegisterClassW(&type); // fails harmlessly once registered
  HWND window = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
  if (window != nullptr) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tasks));
  }
  return window;
}

// Handles the messages waiting for this thread; a wake posted by a joined
// worker is among them, so a task that does not run fails rather than hangs.
void pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::DispatchMessageW(&message);
  }
}

// Tasks posted from other threads, before and after the window exists, run on
// the window's thread, in order, once its message loop turns.
TEST(PostedTasks, RunOnTheWindowsThreadInOrder) {
  auto tasks = std::make_shared<PostedTasks>();
  const TaskPoster post = tasks->poster();
  std::vector<int> ran;
  std::vector<DWORD> threads;
  auto task = [&](int n) {
    return [&ran, &threads, n] {
      ran.push_back(n);
      threads.push_back(::GetCurrentThreadId());
    };
  };
  post(task(1)); // before any window: waits
  ASSERT_TRUE(ran.empty());

  HWND window = task_window(*tasks);
  ASSERT_NE(window, nullptr);
  tasks->attach(window);
  std::thread worker([&] {
    post(task(2));
    post(task(3));
  });
  worker.join();
  EXPECT_TRUE(ran.empty()); // nothing runs inside post

  pump();
  tasks->attach(nullptr);
  ::DestroyWindow(window);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  for (DWORD id : threads) {
    EXPECT_EQ(id, ::GetCurrentThreadId());
  }
}

// A worker's reply that comes while or after the window closes never runs: it
// would call into a window that is gone. The worker may hold its poster past
// the queue's owner.
TEST(PostedTasks, NoneRunOnceTheWindowCloses) {
  auto tasks = std::make_shared<PostedTasks>();
  TaskPoster post = tasks->poster();
  int ran = 0;
  post([&ran] { ++ran; }); // waiting when the window closes
  tasks->close();
  std::thread worker([&ran, post] { post([&ran] { ++ran; }); });
  worker.join();
  tasks->run();
  tasks.reset(); // the window is gone; the worker's poster still holds the queue
  post([&ran] { ++ran; });
  EXPECT_EQ(ran, 0);
}

// Each window owns its queue: one window's close leaves the next window's
// tasks running.
TEST(PostedTasks, AClosedWindowLeavesTheNextOnesQueueOpen) {
  PostedTasks first;
  first.close();

  auto second = std::make_shared<PostedTasks>();
  HWND window = task_window(*second);
  ASSERT_NE(window, nullptr);
  second->attach(window);
  std::vector<int> ran;
  std::thread worker([&ran, post = second->poster()] { post([&ran] { ran.push_back(1); }); });
  worker.join();
  pump();
  second->close();
  ::DestroyWindow(window);
  EXPECT_EQ(ran, std::vector<int>{1});
}

} // namespace
} // namespace tovanel::shell::win32
