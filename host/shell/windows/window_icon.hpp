#pragma once
// The window's small icon, made from the console's RGBA image.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace tovanel::shell::win32 {

/// A 32-bit icon of the `size` x `size` RGBA image (rows top to bottom),
/// its alpha kept; nullptr when the image does not have size * size * 4
/// bytes or the system cannot make it. The alpha channel decides what shows:
/// the icon's AND mask is all zero bits. The caller destroys the icon.
HICON icon_from_rgba(int size, const std::vector<std::uint8_t>& rgba);

} // namespace tovanel::shell::win32
