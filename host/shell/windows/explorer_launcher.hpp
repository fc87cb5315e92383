#pragma once
// Starting the Windows file explorer (or any program) without waiting for it.
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/open_directory.hpp"
#include "host/common/result.hpp"

namespace tovanel::shell::win32 {

/// The folders searched for a program named without a folder, in order: the
/// host program's own folder, the system folder (System32), the Windows
/// folder, then each entry of PATH (";"-separated, empty entries skipped).
std::vector<std::wstring> program_search_folders(const std::wstring& own_folder,
                                                 const std::wstring& system_folder,
                                                 const std::wstring& windows_folder,
                                                 const std::wstring& path_variable);

/// The Windows command line that starts `program` with `argument` as its one
/// argument: the program name in double quotes, a space, and the argument
/// quoted and escaped so that the standard Windows argument parsing
/// (CommandLineToArgvW) gives it back unchanged.
std::string windows_command_line(std::string_view program, std::string_view argument);

/// Starts argv[0] (".exe" added; found in program_search_folders of this
/// process) with argv[1] as its one argument, on the command line that
/// windows_command_line builds. The handles of the new process and
/// its main thread are closed at once; the process is not waited for. Fails
/// with the system's description (a program not found, a NUL character in
/// an argument, process creation refused).
Result<void> launch_detached(const std::vector<std::string>& argv);

/// What lies at `path` as Windows resolves it: trailing dots, spaces and
/// separators count for nothing, as they do when explorer.exe opens it, so
/// "C:\x.bat." or "C:\x.bat\" is the file. A path that cannot be examined
/// counts as missing: the file explorer reports it.
commands::PathKind windows_path_kind(const std::string& path);

/// This machine's way of showing folders: Windows paths, looked at with
/// windows_path_kind, shown by explorer.exe with the folder as its one
/// argument.
commands::FolderShell explorer_folder_shell();

} // namespace tovanel::shell::win32
