#pragma once
// Starting a desktop program (the file manager, a link opener) without waiting
// for it: the Shell facility's launcher. Each platform's is in its folder
// under this name (gtk/launcher.cpp, windows/launcher.cpp).
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell {

/// Starts argv[0], looked up on PATH, with the given arguments as a new process
/// that is neither waited for nor left as a zombie. No shell is involved, so an
/// argument reaches the program exactly as given. Fails with the system's
/// description (a missing program, an argument holding a NUL character, ...).
///
/// On Windows the Shell facility's {"xdg-open", link} is the one form asked
/// for: the link goes to the shell's "open" verb, which hands it to the
/// protocol's default program without a command line or a dialog; any other
/// form fails with the system's text.
Result<void> launch_detached(const std::vector<std::string>& argv);

} // namespace tovanel::shell
