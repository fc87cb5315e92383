#pragma once
// Moving work onto the main thread's event loop, which runs the window or the
// bridge (GLib's main loop on Linux, the window's message loop on Windows).
#include <functional>

namespace tovanel::shell {

/// Queues `task` to run on the main loop's thread; callable from any thread.
/// The task always runs later, never inside this call. Once the window is
/// closing, a task may be dropped instead.
void post_to_main(std::function<void()> task);

} // namespace tovanel::shell
