#pragma once
// Showing a folder in the Windows file explorer: the Windows side of
// host/shell/folder_opener.hpp, with the explorer's folder as a parameter for
// the tests.
#include <string>

#include "host/commands/open_directory.hpp"
#include "host/shell/folder_opener.hpp"

namespace tovanel::shell::win32 {

/// The Windows folder (FOLDERID_Windows, %WINDIR%), or empty when the
/// system does not say.
std::wstring windows_folder();

/// Windows paths, looked at with local_path_kind, shown by
/// `windows_folder`\explorer.exe with the folder as its one argument
/// (launch_detached of launcher.hpp). Only the Windows folder is used: an
/// explorer.exe beside the program or on PATH may have been put there by
/// anyone who can write to those folders. desktop_folder_shell() is this of
/// the system's Windows folder.
commands::FolderShell explorer_folder_shell(const std::wstring& windows_folder);

} // namespace tovanel::shell::win32
