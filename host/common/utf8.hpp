#pragma once
// Byte-level text helpers shared by URL parsing and asset serving.
#include <string>
#include <string_view>

namespace tovanel {

/// The bytes as UTF-8 text: every maximal invalid subsequence becomes U+FFFD,
/// as browsers decode it; valid text comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

/// Decodes every "%XX" (two hex digits, either case) into its byte; a "%" not
/// followed by two hex digits is kept as it is.
std::string percent_decode(std::string_view text);

/// Value of a hex digit (either case), or -1 for any other character.
int hex_value(char c);

/// True when the text is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

} // namespace tovanel
