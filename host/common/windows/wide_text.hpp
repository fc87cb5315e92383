#pragma once
// UTF-8 and the UTF-16 text of Windows calls, and the system's text for an
// error number, always as UTF-8 whatever the machine's code page.
#include <optional>
#include <string>
#include <string_view>

namespace tovanel {

/// nullopt when `text` is not valid UTF-8.
std::optional<std::wstring> to_wide(std::string_view text);
/// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

/// The system's description of a Windows error number, without the trailing
/// period and line break, followed by " (os error {code})".
std::string system_error_text(unsigned long code);

} // namespace tovanel
