#include "host/shell/windows/window_icon.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/shell/windows/window_owners.hpp"

namespace tovanel::shell::win32 {
namespace {

// The bits of a bitmap as 32-bit top-down rows, or of its 1-bit mask.
std::vector<std::uint8_t> bits_of(HBITMAP bitmap, int size, int depth) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = BI_RGB;
  const int stride = (size * depth + 31) / 32 * 4;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * size, 0xAB);
  // Room for the 1-bit mask's two palette entries after the header.
  struct {
    BITMAPINFO info;
    RGBQUAD extra;
  } with_palette{info, {}};
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(size), bits.data(),
                               &with_palette.info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(rows, size);
  return bits;
}

TEST(WindowIcon, KeepsTheImageWithItsAlphaOverAnAllZeroMask) {
  // Sizes whose mask rows need padding to whole words, and one that does not.
  for (const int size : {3, 16, 17}) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      rgba[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    const IconOwner icon(icon_from_rgba(size, rgba));
    ASSERT_TRUE(icon) << size;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &info)) << size;
    // Copies of the icon's bitmaps, the caller's to delete.
    const BitmapOwner mask_bitmap(info.hbmMask);
    const BitmapOwner color_bitmap(info.hbmColor);

    const auto mask = bits_of(info.hbmMask, size, 1);
    const int mask_stride = (size + 31) / 32 * 4;
    int set_bits = 0; // padding past each row's last pixel is not looked at
    for (int row = 0; row < size; ++row) {
      for (int x = 0; x < size; ++x) {
        const auto byte = mask[static_cast<std::size_t>(row * mask_stride + x / 8)];
        set_bits += (byte & (0x80 >> (x % 8))) != 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(set_bits, 0) << "size " << size;
    const auto color = bits_of(info.hbmColor, size, 32);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      // Stored as BGRA.
      const std::vector<std::uint8_t> pixel{color[i + 2], color[i + 1], color[i], color[i + 3]};
      const std::vector<std::uint8_t> wanted{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
      ASSERT_EQ(pixel, wanted) << "size " << size << " pixel " << i / 4;
    }
  }
}

TEST(WindowIcon, AnImageOfTheWrongSizeGivesNone) {
  EXPECT_EQ(icon_from_rgba(0, {}), nullptr);
  EXPECT_EQ(icon_from_rgba(-1, {}), nullptr);
  EXPECT_EQ(icon_from_rgba(2, std::vector<std::uint8_t>(15)), nullptr);
  EXPECT_EQ(icon_from_rgba(2, std::vector<std::uint8_t>(17)), nullptr);
}

} // namespace
} // namespace tovanel::shell::win32
