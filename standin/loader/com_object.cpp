// Test-only WebView2 stand-in (never shipped): texts across the COM boundary.
#include "standin/loader/com_object.hpp"

#include <cstring>

#include "host/common/windows/wide_text.hpp"

namespace tovanel::standin {

HRESULT hand_out_text(std::string_view utf8, LPWSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  const std::wstring wide = to_wide(utf8).value_or(L"");
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (*out == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(*out, wide.c_str(), bytes);
  return S_OK;
}

std::string utf8_of(LPCWSTR text) {
  return text == nullptr ? std::string() : to_utf8(text);
}

} // namespace tovanel::standin
