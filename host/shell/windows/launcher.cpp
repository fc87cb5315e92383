#include "host/shell/windows/launcher.hpp"

#include <windows.h>

#include <shellapi.h>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell {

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

namespace win32 {

std::string windows_command_line(std::string_view program, std::string_view argument) {
  std::string line = "\"";
  line += program;
  line += "\" ";

  const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
  if (quote) {
    line += '"';
  }
  // Backslashes are literal unless they stand before a quote: there each one
  // is doubled, and the quote itself gets one more backslash.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      line.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    line += c;
  }
  if (quote) {
    line.append(backslashes, '\\'); // the closing quote must not be escaped
    line += '"';
  }
  return line;
}

Result<void> launch_detached(const std::wstring& program, std::string_view argument) {
  if (program.empty()) {
    return Error{system_error_text(ERROR_FILE_NOT_FOUND)};
  }
  // A NUL would end the argument early on its way through the command line.
  if (argument.find('\0') != std::string_view::npos) {
    return Error{system_error_text(ERROR_INVALID_PARAMETER)};
  }
  auto line = to_wide(windows_command_line(to_utf8(program), argument));
  if (!line) {
    return Error{system_error_text(ERROR_NO_UNICODE_TRANSLATION)};
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), line->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return Error{system_error_text(::GetLastError())};
  }
  // Detached: neither handle is waited on.
  const HandleOwner started(process.hProcess);
  const HandleOwner thread(process.hThread);
  return {};
}

} // namespace win32
} // namespace tovanel::shell
