#pragma once
// Opening a web link in the user's default browser on Windows.
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::shell::win32 {

/// The Shell facility's launcher on Windows. The facility asks the desktop's
/// link opener to open a link that it has checked ({"xdg-open", link}); on
/// Windows that opener is the shell's "open" verb, which hands the link to
/// the protocol's default program without a command line or a dialog. Fails
/// with the system's text.
Result<void> open_link(const std::vector<std::string>& argv);

} // namespace tovanel::shell::win32
