#pragma once
// Test-only WebView2 stand-in (never shipped): the base64 of the driver's
// bodies (standard alphabet, padded).
#include <optional>
#include <string>
#include <string_view>

namespace tovanel::standin {

std::string base64_encode(std::string_view bytes);
/// nullopt for text that is not padded standard base64.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace tovanel::standin
