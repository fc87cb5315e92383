#pragma once
// Test-only WebView2 stand-in (never shipped): notice of a parent window's
// destruction. WebView2 learns of it in the parent's WM_NCDESTROY, after the
// program's own WM_DESTROY has run; the watch calls back at that point, on
// the window's thread. Made and ended on that thread.
#include <windows.h>

#include <functional>

namespace tovanel::standin {

class ParentWatch {
public:
  ParentWatch(HWND parent, std::function<void()> destroyed);
  ~ParentWatch();
  ParentWatch(const ParentWatch&) = delete;
  ParentWatch& operator=(const ParentWatch&) = delete;

private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                    DWORD_PTR data);

  HWND parent_; // null once it is gone or could not be watched
  std::function<void()> destroyed_;
};

} // namespace tovanel::standin
