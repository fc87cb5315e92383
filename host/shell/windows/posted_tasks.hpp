#pragma once
// The Windows side of shell::post_to_main: tasks from any thread wait in one
// queue, and a message posted to the main window wakes its thread to run them.
#include <windows.h>

namespace tovanel::shell::win32 {

/// The window message that asks the window's thread to run posted tasks.
inline constexpr UINT kRunPostedTasks = WM_APP + 1;

/// Makes `window` the one that wakes for posted tasks (nullptr: none), and
/// wakes it at once for tasks posted before it existed.
void attach_task_window(HWND window);

/// The window is closing: tasks waiting are dropped, and tasks posted from
/// now on (a worker's late reply) are dropped too, never run.
void close_task_window();

/// Runs the tasks posted so far, in order; on the window's thread only.
void run_posted_tasks();

} // namespace tovanel::shell::win32
