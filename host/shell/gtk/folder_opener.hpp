#pragma once
// Showing a folder on the Linux desktop: the GLib side of
// host/shell/folder_opener.hpp.
#include <string>

#include "host/common/result.hpp"
#include "host/shell/folder_opener.hpp"

namespace tovanel::shell {

/// Starts the default handler for folders ("inode/directory") on the file://
/// URI of `folder` (an absolute path), without waiting for it; with no such
/// handler, GLib's default handler for the URI. Fails with the system's
/// description.
Result<void> show_folder(const std::string& folder);

} // namespace tovanel::shell
