#include "host/facilities/windows/final_path.hpp"

namespace tovanel::facilities {

namespace {

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// "\\?\C:\x" -> "C:\x"; "\\?\UNC\server\share" stays as it is.
std::wstring without_device_prefix(std::wstring p) {
  if (p.starts_with(L"\\\\?\\") && p.size() >= 6 && p[5] == L':') {
    p.erase(0, 4);
  }
  return p;
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::optional<std::wstring> handle_final_path(HANDLE handle) {
  const DWORD n = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n == 0) {
    return std::nullopt;
  }
  std::wstring out(n, L'\0');
  const DWORD written = ::GetFinalPathNameByHandleW(handle, out.data(), n, FILE_NAME_NORMALIZED);
  if (written == 0 || written >= n) {
    return std::nullopt;
  }
  out.resize(written);
  out = without_device_prefix(std::move(out));
  while (out.size() > 3 && is_separator(out.back())) {
    out.pop_back();
  }
  return out;
}

std::vector<std::wstring_view> path_components(std::wstring_view p) {
  std::vector<std::wstring_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || is_separator(p[i])) {
      if (i > start) {
        out.push_back(p.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return out;
}

bool starts_with_parts(const std::vector<std::wstring_view>& parts,
                       const std::vector<std::wstring_view>& prefix) {
  if (parts.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!same_name(prefix[i], parts[i])) {
      return false;
    }
  }
  return true;
}

bool same_path(std::wstring_view a, std::wstring_view b) {
  const auto a_parts = path_components(a);
  const auto b_parts = path_components(b);
  return a_parts.size() == b_parts.size() && starts_with_parts(a_parts, b_parts);
}

} // namespace tovanel::facilities
