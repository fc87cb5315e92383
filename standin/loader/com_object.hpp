#pragma once
// Test-only WebView2 stand-in (never shipped): its COM objects are
// ComObjects held by ComRefs; these helpers hand their values out as
// WebView2 does.
#include <windows.h>

#include <string>
#include <string_view>

#include "host/common/com_ref.hpp"
#include "host/common/windows/com_object.hpp"

namespace tovanel::standin {

/// Out parameters, null-checked as WebView2 does (E_POINTER).
template <class T> HRESULT give(T* out, T value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value;
  return S_OK;
}

template <class T> HRESULT give_ref(T** out, const ComRef<T>& value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value.hand_out();
  return S_OK;
}

/// A method the console does not use: E_NOTIMPL, as the stand-in answers all of them.
#define TOVANEL_STANDIN_UNUSED(signature)                                                          \
  HRESULT STDMETHODCALLTYPE signature override {                                                   \
    return E_NOTIMPL;                                                                              \
  }
/// An event the console does not subscribe to: add_ and remove_ both unused.
#define TOVANEL_STANDIN_UNUSED_EVENT(Name, Handler)                                                \
  TOVANEL_STANDIN_UNUSED(add_##Name(Handler*, EventRegistrationToken*))                            \
  TOVANEL_STANDIN_UNUSED(remove_##Name(EventRegistrationToken))

/// A UTF-8 text as a string the caller frees with CoTaskMemFree, as WebView2
/// hands out every text.
HRESULT hand_out_text(std::string_view utf8, LPWSTR* out);
/// The UTF-8 form of a text the program passed in ("" for null).
std::string utf8_of(LPCWSTR text);

} // namespace tovanel::standin
