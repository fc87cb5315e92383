#pragma once
// Showing a folder in the desktop's file manager, for "open_directory". Each
// platform's is in its folder under this name: on Linux the folder goes to the
// desktop's default handler for folders as a file:// URI, so it is never run,
// and never handed to a program chosen by what the path holds
// (gtk/folder_opener.cpp); on Windows it is the one argument of the Windows
// folder's explorer.exe (windows/folder_opener.cpp).
#include <string>

#include "host/commands/open_directory.hpp"

namespace tovanel::shell {

/// What lies at `path`, symbolic links followed. A path that cannot be
/// examined counts as missing: the file manager reports it. On Windows as
/// Windows resolves it: trailing dots, spaces and separators count for
/// nothing, as they do when explorer.exe opens it, so "C:\x.bat." or
/// "C:\x.bat\" is the file.
commands::PathKind local_path_kind(const std::string& path);

/// This desktop's way of showing folders, for the command channel.
commands::FolderShell desktop_folder_shell();

} // namespace tovanel::shell
