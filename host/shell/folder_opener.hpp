#pragma once
// Showing a folder in the desktop's file manager (Linux): the folder goes to
// the desktop's default handler for folders as a file:// URI, so it is never
// run, and never handed to a program chosen by what the path holds.
#include <string>

#include "host/commands/open_directory.hpp"
#include "host/common/result.hpp"

namespace tovanel::shell {

/// Starts the default handler for folders ("inode/directory") on the file://
/// URI of `folder` (an absolute path), without waiting for it; with no such
/// handler, GLib's default handler for the URI. Fails with the system's
/// description.
Result<void> show_folder(const std::string& folder);

/// What lies at `path`, symbolic links followed. A path that cannot be
/// examined counts as missing: the file manager reports it.
commands::PathKind local_path_kind(const std::string& path);

/// This desktop's way of showing folders, for the command channel.
commands::FolderShell desktop_folder_shell();

} // namespace tovanel::shell
