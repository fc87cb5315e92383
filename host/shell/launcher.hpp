#pragma once
// Starting a desktop program without waiting for it, and opening a link with
// the desktop's opener of links: the Shell facility's seam. Each platform's
// is in its folder under this name (gtk/launcher.cpp, windows/launcher.cpp).
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell {

/// Starts argv[0], looked up on PATH, with the given arguments as a new process
/// that is neither waited for nor left as a zombie. No shell is involved, so an
/// argument reaches the program exactly as given. Fails with the system's
/// description (a missing program, an argument holding a NUL character, ...).
/// (Linux: the Windows form, which takes one program and one argument, is
/// win32::launch_detached of windows/launcher.hpp.)
Result<void> launch_detached(const std::vector<std::string>& argv);

/// Opens a link that the Shell facility has checked with the desktop's opener
/// of links: on Linux `xdg-open`, the link its one argument; on Windows the
/// shell's "open" verb, which hands it to the protocol's default program
/// without a command line or a dialog. Fails with the system's text.
Result<void> open_link(const std::string& link);

} // namespace tovanel::shell
