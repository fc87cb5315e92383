#include "host/shell/windows/folder_opener.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "host/commands/open_directory.hpp"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/launcher.hpp"

namespace tovanel::shell {
namespace win32 {

std::wstring windows_folder() {
  TaskMemory<wchar_t> folder; // to be freed even when the call fails
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Windows, KF_FLAG_DEFAULT, nullptr, folder.put()))) {
    return {};
  }
  return folder.get();
}

} // namespace win32

commands::PathKind local_path_kind(const std::string& path) {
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

namespace win32 {

commands::FolderShell explorer_folder_shell(const std::wstring& windows_folder) {
  std::wstring explorer;
  if (!windows_folder.empty()) {
    explorer = (std::filesystem::path(windows_folder) / L"explorer.exe").wstring();
  }
  return {commands::PathStyle::Windows, local_path_kind,
          [explorer](const std::string& folder) { return launch_detached(explorer, folder); }};
}

} // namespace win32

commands::FolderShell desktop_folder_shell() {
  return win32::explorer_folder_shell(win32::windows_folder());
}

} // namespace tovanel::shell
