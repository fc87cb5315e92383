#include "host/shell/windows/link_opener.hpp"

#include <windows.h>

#include <shellapi.h>

#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {

Result<void> open_link(const std::string& link) {
  const auto wide = to_wide(link);
  if (!wide || wide->find(L'\0') != std::wstring::npos) {
    return Error{system_error_text(ERROR_INVALID_PARAMETER)};
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI; // a failure is replied, never shown
  info.lpVerb = L"open";
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) {
    return Error{system_error_text(::GetLastError())};
  }
  return {};
}

} // namespace tovanel::shell::win32
