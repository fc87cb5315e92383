#pragma once
// Outside text made safe to write to a terminal.
#include <string>
#include <string_view>

namespace tovanel {

/// `text` with every control character written out, so that a diagnostic
/// line stays one line and cannot steer the terminal it is shown on: "\n",
/// "\r" and "\t" as such, other C0 controls and DEL as "\xHH", and the C1
/// controls (U+0080 to U+009F, as UTF-8) as "\u00HH". Everything else is
/// kept as it is.
std::string escape_controls(std::string_view text);

} // namespace tovanel
