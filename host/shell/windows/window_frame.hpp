#pragma once
// The console's Win32 frame: its window class (TovanelAgentMain, which the
// installers look for), the window itself at its logical size on the
// monitor's DPI, its window procedure and the task queue of its thread. It
// knows nothing of what it shows: it reports its size, moves, focus and end
// to its FrameEvents, on the window's thread.
#include <windows.h>

#include <memory>

#include "host/common/result.hpp"
#include "host/shell/main_thread.hpp"
#include "host/shell/main_window.hpp"
#include "host/shell/windows/main_thread.hpp"
#include "host/shell/windows/window_owners.hpp"

namespace tovanel::shell::win32 {

/// What happens to the frame, for what it shows.
class FrameEvents {
public:
  /// The client area changed size; `minimized` when the window went to the
  /// task bar (what it shows can idle).
  virtual void resized(bool minimized) = 0;
  /// The window moved on the screen.
  virtual void moved() = 0;
  /// The window took the keyboard focus.
  virtual void focused() = 0;
  /// The window is being destroyed, its children still there: the last
  /// moment to close what lives in it. Its task queue closes after this.
  virtual void destroying() = 0;

protected:
  ~FrameEvents() = default;
};

class WindowFrame {
public:
  /// Creates the window, hidden; `events` must outlive the frame.
  static Result<std::unique_ptr<WindowFrame>> create(const WindowSettings& settings,
                                                     FrameEvents& events);
  /// Destroys the window if it still stands, without reporting it; the task
  /// queue is closed first.
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  /// Shows the window in front and wakes it for tasks posted so far.
  void show();
  /// The window, or nullptr once it was destroyed.
  HWND handle() const { return window_.get(); }
  bool minimized() const { return window_ && ::IsIconic(window_.get()) != FALSE; }
  /// Queues tasks for the window's thread from any thread (main_thread.hpp).
  TaskPoster poster() const { return tasks_->poster(); }
  /// Drops the tasks waiting and every later one (the window is going).
  void close_tasks() { tasks_->close(); }

private:
  explicit WindowFrame(FrameEvents& events) : events_(events) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);

  FrameEvents& events_;
  IconOwner small_icon_; // first: it outlives the window that shows it
  WindowOwner window_;   // empty once the window is destroyed
  std::shared_ptr<PostedTasks> tasks_ = std::make_shared<PostedTasks>();
};

} // namespace tovanel::shell::win32
