#pragma once
// Starting a desktop program (the file manager, the link opener) without waiting for it.
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell {

/// Starts argv[0], looked up on PATH, with the given arguments as a new process
/// that is neither waited for nor left as a zombie. No shell is involved, so an
/// argument reaches the program exactly as given. Fails with the system's
/// description (a missing program, an argument holding a NUL character, ...).
Result<void> launch_detached(const std::vector<std::string>& argv);

/// Opens a link with the desktop's opener of links, `xdg-open`, the link its
/// one argument: the Shell facility's link opener on Linux.
Result<void> open_link(const std::string& link);

} // namespace tovanel::shell
