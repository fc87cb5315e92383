#include "host/shell/windows/folder_opener.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "host/commands/open_directory.hpp"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {

std::wstring windows_folder() {
  TaskMemory<wchar_t> folder; // to be freed even when the call fails
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Windows, KF_FLAG_DEFAULT, nullptr, folder.put()))) {
    return {};
  }
  return folder.get();
}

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

commands::PathKind windows_path_kind(const std::string& path) {
  const auto wide = to_wide(path);
  if (!wide) {
    return commands::PathKind::Missing;
  }
  const DWORD size = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return commands::PathKind::Missing;
  }
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(wide->c_str(), size, full.data(), nullptr));
  // "C:\x.bat\" names the file as well; a drive's root keeps its separator.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
    full.pop_back();
  }
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return commands::PathKind::Missing;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? commands::PathKind::Directory
                                                      : commands::PathKind::Other;
}

commands::FolderShell explorer_folder_shell(const std::wstring& windows_folder) {
  std::wstring explorer;
  if (!windows_folder.empty()) {
    explorer = (std::filesystem::path(windows_folder) / L"explorer.exe").wstring();
  }
  return {commands::PathStyle::Windows, windows_path_kind,
          [explorer](const std::string& folder) { return launch_detached(explorer, folder); }};
}

commands::FolderShell explorer_folder_shell() {
  return explorer_folder_shell(windows_folder());
}

} // namespace tovanel::shell::win32
