#pragma once
// Starting a desktop program (the file manager, a link opener) without waiting for it.
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell {

/// Starts argv[0], looked up on PATH, with the given arguments as a new process
/// that is neither waited for nor left as a zombie. No shell is involved, so an
/// argument reaches the program exactly as given. Fails with the system's
/// description (a missing program, an argument holding a NUL character, ...).
Result<void> launch_detached(const std::vector<std::string>& argv);

} // namespace tovanel::shell
