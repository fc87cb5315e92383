#pragma once
// Starting the Windows file explorer (or any program) without waiting for it.
#include <string>
#include <string_view>

#include "host/commands/open_directory.hpp"
#include "host/common/result.hpp"

namespace tovanel::shell::win32 {

/// The Windows folder (FOLDERID_Windows, %WINDIR%), or empty when the
/// system does not say.
std::wstring windows_folder();

/// The Windows command line that starts `program` with `argument` as its one
/// argument: the program name in double quotes, a space, and the argument
/// quoted and escaped so that the standard Windows argument parsing
/// (CommandLineToArgvW) gives it back unchanged.
std::string windows_command_line(std::string_view program, std::string_view argument);

/// Starts the program file `program` (a full path: nothing is searched)
/// with `argument` as its one argument, on the command line that
/// windows_command_line builds. The handles of the new process and its main
/// thread are closed at once; the process is not waited for. Fails with the
/// system's description (no such program, a NUL character in the argument,
/// process creation refused).
Result<void> launch_detached(const std::wstring& program, std::string_view argument);

/// What lies at `path` as Windows resolves it: trailing dots, spaces and
/// separators count for nothing, as they do when explorer.exe opens it, so
/// "C:\x.bat." or "C:\x.bat\" is the file. A path that cannot be examined
/// counts as missing: the file explorer reports it.
commands::PathKind windows_path_kind(const std::string& path);

/// This machine's way of showing folders: Windows paths, looked at with
/// windows_path_kind, shown by `windows_folder`\explorer.exe with the folder as
/// its one argument. Only the Windows folder is used: an explorer.exe beside
/// the program or on PATH may have been put there by anyone who can write
/// to those folders.
commands::FolderShell explorer_folder_shell(const std::wstring& windows_folder);

/// explorer_folder_shell of this system's Windows folder.
commands::FolderShell explorer_folder_shell();

} // namespace tovanel::shell::win32
