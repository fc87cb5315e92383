#include "host/shell/windows/window_icon.hpp"

#include "host/shell/windows/window_owners.hpp"

namespace tovanel::shell::win32 {

HICON icon_from_rgba(int size, const std::vector<std::uint8_t>& rgba) {
  if (size <= 0 || rgba.size() != static_cast<std::size_t>(size) * size * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size; // rows top to bottom
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  const BitmapOwner color(::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0));
  ::ReleaseDC(nullptr, screen);
  if (!color) {
    return nullptr;
  }
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i];
    out[i + 3] = rgba[i + 3];
  }
  // The alpha channel decides; the mask must still be defined, all zero bits.
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((size + 15) / 16 * 2) * size, 0);
  // The icon copies both bitmaps.
  const BitmapOwner mask(::CreateBitmap(size, size, 1, 1, zeros.data()));
  ICONINFO info{TRUE, 0, 0, mask.get(), color.get()};
  return ::CreateIconIndirect(&info);
}

} // namespace tovanel::shell::win32
