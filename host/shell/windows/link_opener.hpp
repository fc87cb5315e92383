#pragma once
// Opening a web link in the user's default browser on Windows.
#include <string>

#include "host/common/result.hpp"

namespace tovanel::shell::win32 {

/// The Shell facility's link opener on Windows: the shell's "open" verb,
/// which hands a link that the facility has checked to the protocol's default
/// program without a command line or a dialog. Fails with the system's text.
Result<void> open_link(const std::string& link);

} // namespace tovanel::shell::win32
