#pragma once
// Owners of the window system's objects the window holds (see
// host/common/owner.hpp).
#include <windows.h>

#include "host/common/owner.hpp"

namespace tovanel::shell::win32 {

inline void destroy_window(HWND window) noexcept {
  ::DestroyWindow(window);
}
inline void destroy_icon(HICON icon) noexcept {
  ::DestroyIcon(icon);
}
inline void delete_bitmap(HBITMAP bitmap) noexcept {
  ::DeleteObject(bitmap);
}

using WindowOwner = Owner<HWND, &destroy_window>;
using IconOwner = Owner<HICON, &destroy_icon>;
using BitmapOwner = Owner<HBITMAP, &delete_bitmap>;

} // namespace tovanel::shell::win32
