#pragma once
// Moving work onto the main thread's event loop, which runs the window or the
// bridge: GLib's main loop on Linux (gtk/main_thread.cpp), the window's message
// loop on Windows (windows/main_thread.hpp, a queue each window owns).
#include <functional>

namespace tovanel::shell {

/// Queues a task to run on the main loop's thread; callable from any thread.
/// The task always runs later, never inside the call. Once the window is
/// closing, a task may be dropped instead.
using TaskPoster = std::function<void(std::function<void()> task)>;

/// The poster of GLib's default main context (Linux only: on Windows each
/// window owns its queue, MainWindow::main_thread_poster).
void post_to_main(std::function<void()> task);

} // namespace tovanel::shell
