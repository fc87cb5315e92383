#pragma once
// The Windows main-thread hand-off (host/shell/main_thread.hpp), behind
// MainWindow::main_thread_poster: each window owns one queue; tasks from any
// thread wait in it, and a message posted to the window wakes its thread to
// run them. Closing one window's queue leaves any other
// window's (a later one, another test's) untouched.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "host/shell/main_thread.hpp"

namespace tovanel::shell::win32 {

/// The window message that asks the window's thread to run posted tasks.
inline constexpr UINT kRunPostedTasks = WM_APP + 1;

class PostedTasks : public std::enable_shared_from_this<PostedTasks> {
public:
  /// Queues `task`; callable from any thread. It runs later, never inside
  /// this call; once the queue is closed it is dropped instead.
  void post(std::function<void()> task);

  /// Makes `window` the one that wakes for these tasks (nullptr: none), and
  /// wakes it at once for tasks posted before it existed.
  void attach(HWND window);

  /// The window is closing: tasks waiting are dropped, and tasks posted from
  /// now on (a worker's late reply) are dropped too, never run.
  void close();

  /// Runs the tasks posted so far, in order; on the window's thread only.
  void run();

  /// Posts to this queue; the poster keeps the queue alive, so a worker may
  /// hold it past the window's end (its tasks are then dropped).
  TaskPoster poster();

private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_; // under mutex_
  HWND window_ = nullptr;                   // under mutex_
  bool closed_ = false;                     // under mutex_
};

} // namespace tovanel::shell::win32
