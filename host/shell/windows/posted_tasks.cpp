#include "host/shell/windows/posted_tasks.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "host/shell/main_thread.hpp"

namespace tovanel::shell {
namespace {

// The process's one main thread and its queue, as GLib's default context is on Linux.
std::mutex queue_mutex;
std::deque<std::function<void()>> queue;
std::atomic<HWND> task_window{nullptr};
bool closed = false; // under queue_mutex

} // namespace

void post_to_main(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex);
    if (closed) {
      return;
    }
    queue.push_back(std::move(task));
  }
  if (HWND window = task_window.load()) {
    ::PostMessageW(window, win32::kRunPostedTasks, 0, 0);
  }
}

namespace win32 {

void attach_task_window(HWND window) {
  task_window = window;
  if (window != nullptr) {
    ::PostMessageW(window, kRunPostedTasks, 0, 0);
  }
}

void close_task_window() {
  std::deque<std::function<void()>> dropped; // destroyed outside the lock
  {
    std::lock_guard lock(queue_mutex);
    closed = true;
    dropped.swap(queue);
  }
  task_window = nullptr;
}

void run_posted_tasks() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(queue_mutex);
    ready.swap(queue);
  }
  for (auto& task : ready) {
    task();
  }
}

} // namespace win32
} // namespace tovanel::shell
