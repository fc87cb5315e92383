#pragma once
// Media types of served files: by their leading bytes, else by extension.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovanel::assets {

/// The type that the leading bytes identify (images, PDF, ZIP, fonts, audio,
/// video, HTML or XML markup at the start of a text), if any.
std::optional<std::string_view> sniff_media_type(std::span<const std::uint8_t> body);

/// By the text after the last "." of the path (the whole path without one),
/// compared exactly; "text/html" for anything not in the table.
std::string_view media_type_by_extension(std::string_view path);

/// A path ending in ".svg" goes by extension; anything else by its bytes
/// first, then by extension.
std::string_view media_type_for(std::string_view requested_path,
                                std::span<const std::uint8_t> body);

} // namespace tovanel::assets
