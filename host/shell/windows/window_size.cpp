/*
 * Scales logical sizes to physical pixels, the client area first, and then has the system add the
 * window's frame at the same DPI.
 */
#include "host/shell/windows/window_size.hpp"

namespace tovanel::shell::win32 {

PixelSize physical_size(PixelSize logical, UINT dpi) {
  const int scale = static_cast<int>(dpi != 0 ? dpi : kDefaultDpi);
  // At 144 DPI a width of 800 becomes 800 * 144 / 96 = 1200.
  return {::MulDiv(logical.width, scale, kDefaultDpi),
          ::MulDiv(logical.height, scale, kDefaultDpi)};
}

PixelSize window_size(PixelSize inner, DWORD style, UINT dpi) {
  dpi = dpi != 0 ? dpi : kDefaultDpi;
  const PixelSize client = physical_size(inner, dpi);
  RECT frame{0, 0, client.width, client.height};
  ::AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace tovanel::shell::win32
