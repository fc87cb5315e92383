#pragma once
// What the window answers when the page asks for a browser permission.
#include "WebView2.h"

namespace tovanel::shell::win32 {

/// The answer to a permission request of `kind`: always a denial, never the
/// browser's default (which would put a prompt in front of the till's user)
/// and never an allowance. The console needs no camera, microphone, location,
/// clipboard reading, notifications or file access, as on Linux.
COREWEBVIEW2_PERMISSION_STATE permission_answer(COREWEBVIEW2_PERMISSION_KIND kind);

} // namespace tovanel::shell::win32
