#pragma once
// The main window's default icon.
#include <cstdint>
#include <span>

namespace tovanel::config {

inline constexpr int kWindowIconSize = 16;

/// The 16 x 16 image of icons/icon.ico as raw RGBA: 4 bytes a pixel, rows top
/// to bottom, 1024 bytes.
std::span<const std::uint8_t, kWindowIconSize * kWindowIconSize * 4> default_window_icon();

} // namespace tovanel::config
