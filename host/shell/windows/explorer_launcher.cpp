#include "host/shell/windows/explorer_launcher.hpp"

#include <windows.h>

#include "host/commands/open_directory.hpp"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {
namespace {

std::wstring own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      return {};
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring folder_from(UINT (*lookup)(wchar_t*, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT n = lookup(buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring environment_variable(const wchar_t* name) {
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) {
    return {};
  }
  std::wstring value(n, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Result<std::wstring> find_program(const std::wstring& name) {
  const auto folders =
      program_search_folders(own_folder(), folder_from(::GetSystemDirectoryW),
                             folder_from(::GetWindowsDirectoryW), environment_variable(L"PATH"));
  for (const std::wstring& folder : folders) {
    std::wstring candidate = folder;
    if (candidate.back() != L'\\' && candidate.back() != L'/') {
      candidate += L'\\';
    }
    candidate += name;
    if (is_file(candidate)) {
      return candidate;
    }
  }
  return Error{system_error_text(ERROR_FILE_NOT_FOUND)};
}

} // namespace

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

std::vector<std::wstring> program_search_folders(const std::wstring& own_folder,
                                                 const std::wstring& system_folder,
                                                 const std::wstring& windows_folder,
                                                 const std::wstring& path_variable) {
  std::vector<std::wstring> folders;
  for (const std::wstring* folder : {&own_folder, &system_folder, &windows_folder}) {
    if (!folder->empty()) {
      folders.push_back(*folder);
    }
  }
  // Entries are separated by ";"; a quoted part may hold one.
  std::wstring entry;
  bool quoted = false;
  for (std::size_t i = 0; i <= path_variable.size(); ++i) {
    const wchar_t c = i < path_variable.size() ? path_variable[i] : L';';
    if (c == L'"') {
      quoted = !quoted;
    } else if (c == L';' && !quoted) {
      if (!entry.empty()) {
        folders.push_back(std::move(entry));
      }
      entry.clear();
    } else {
      entry += c;
    }
  }
  return folders;
}

Result<void> launch_detached(const std::vector<std::string>& argv) {
  if (argv.size() != 2 || argv[0].empty()) {
    return Error{system_error_text(ERROR_BAD_ARGUMENTS)};
  }
  // A NUL would end the argument early on its way through the command line.
  for (const std::string& a : argv) {
    if (a.find('\0') != std::string::npos) {
      return Error{system_error_text(ERROR_INVALID_PARAMETER)};
    }
  }
  const auto name = to_wide(argv[0] + ".exe");
  if (!name) {
    return Error{system_error_text(ERROR_NO_UNICODE_TRANSLATION)};
  }
  auto program = find_program(*name);
  if (!program) {
    return Error{program.error()};
  }
  auto line = to_wide(windows_command_line(to_utf8(program.value()), argv[1]));
  if (!line) {
    return Error{system_error_text(ERROR_NO_UNICODE_TRANSLATION)};
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.value().c_str(), line->data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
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

commands::FolderShell explorer_folder_shell() {
  return {commands::PathStyle::Windows, windows_path_kind, [](const std::string& folder) {
            return launch_detached({"explorer", folder});
          }};
}

} // namespace tovanel::shell::win32
