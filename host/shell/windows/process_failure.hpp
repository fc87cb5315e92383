#pragma once
// What the window does when one of the web view's processes fails.
#include <optional>
#include <string>

#include "WebView2.h"

namespace tovanel::shell::win32 {

/// The error the run ends with, or nullopt when the web view carries on. The
/// browser process gone, or the page's own render process gone, leaves
/// nothing that works: the run ends, as the Linux window ends when its web
/// process crashes. A frame's render process, the GPU process or a utility
/// process the web view restarts or does without; an unresponsive page may
/// still recover.
std::optional<std::string> run_ending_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

} // namespace tovanel::shell::win32
