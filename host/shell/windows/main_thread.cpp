#include "host/shell/windows/main_thread.hpp"

namespace tovanel::shell::win32 {

void PostedTasks::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return;
  }
  queue_.push_back(std::move(task));
  // Under the lock: the window cannot be detached between the check and the post.
  if (window_ != nullptr) {
    ::PostMessageW(window_, kRunPostedTasks, 0, 0);
  }
}

void PostedTasks::attach(HWND window) {
  std::lock_guard lock(mutex_);
  window_ = window;
  if (window != nullptr) {
    ::PostMessageW(window, kRunPostedTasks, 0, 0);
  }
}

void PostedTasks::close() {
  std::deque<std::function<void()>> dropped; // destroyed outside the lock
  std::lock_guard lock(mutex_);
  closed_ = true;
  window_ = nullptr;
  dropped.swap(queue_);
}

void PostedTasks::run() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(queue_);
  }
  for (auto& task : ready) {
    task();
  }
}

TaskPoster PostedTasks::poster() {
  return [self = shared_from_this()](std::function<void()> task) { self->post(std::move(task)); };
}

} // namespace tovanel::shell::win32
