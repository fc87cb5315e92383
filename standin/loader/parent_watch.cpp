// Test-only WebView2 stand-in (never shipped): the parent window's watch.
#include "standin/loader/parent_watch.hpp"

#include <commctrl.h>

namespace tovanel::standin {

ParentWatch::ParentWatch(HWND parent, std::function<void()> destroyed)
    : parent_(parent), destroyed_(std::move(destroyed)) {
  if (!::SetWindowSubclass(parent_, &procedure, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this))) {
    parent_ = nullptr;
  }
}

ParentWatch::~ParentWatch() {
  if (parent_ != nullptr) {
    ::RemoveWindowSubclass(parent_, &procedure, reinterpret_cast<UINT_PTR>(this));
  }
}

LRESULT CALLBACK ParentWatch::procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                        DWORD_PTR data) {
  const LRESULT result = ::DefSubclassProc(window, message, w, l);
  if (message == WM_NCDESTROY) {
    auto* self = reinterpret_cast<ParentWatch*>(data);
    ::RemoveWindowSubclass(window, &procedure, id);
    self->parent_ = nullptr;
    // The callback may end this watch: nothing of it is used afterwards.
    const auto destroyed = std::move(self->destroyed_);
    if (destroyed) {
      destroyed();
    }
  }
  return result;
}

} // namespace tovanel::standin
