#include "host/shell/windows/launcher.hpp"

#include <windows.h>

#include <shellapi.h>

#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {

Result<void> open_link(const std::vector<std::string>& argv) {
  if (argv.size() != 2) {
    return Error{system_error_text(ERROR_INVALID_PARAMETER)};
  }
  const auto link = to_wide(argv[1]);
  if (!link || link->find(L'\0') != std::wstring::npos) {
    return Error{system_error_text(ERROR_INVALID_PARAMETER)};
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI; // a failure is replied, never shown
  info.lpVerb = L"open";
  info.lpFile = link->c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) {
    return Error{system_error_text(::GetLastError())};
  }
  return {};
}

} // namespace tovanel::shell::win32
