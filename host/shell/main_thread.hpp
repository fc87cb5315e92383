#pragma once
// Moving work onto the GLib main loop that runs the window or the bridge.
#include <functional>

namespace tovanel::shell {

/// Queues `task` to run on the main loop's thread; callable from any thread.
/// The task always runs later, never inside this call.
void post_to_main(std::function<void()> task);

} // namespace tovanel::shell
