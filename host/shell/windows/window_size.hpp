#pragma once
// The window's sizes at a monitor's DPI, as plain functions. The console
// states its window's inner size in logical pixels (96 DPI); the program is
// per-monitor DPI aware, so the system takes the window's sizes in the
// monitor's physical pixels.
#include <windows.h>

namespace tovanel::shell::win32 {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

/// The DPI a size is taken at when none is known (the system's default).
inline constexpr UINT kDefaultDpi = 96;

/// `logical` in physical pixels at `dpi` (0: kDefaultDpi), rounded to the
/// nearest pixel.
PixelSize physical_size(PixelSize logical, UINT dpi);

/// The outer size of a window of `style` whose client area is `inner`
/// logical pixels at `dpi` (0: kDefaultDpi): the client area in physical
/// pixels and the frame the system draws around it at that DPI.
PixelSize window_size(PixelSize inner, DWORD style, UINT dpi);

} // namespace tovanel::shell::win32
