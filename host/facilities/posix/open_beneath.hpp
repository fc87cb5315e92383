#pragma once
// Opens an entry of the Files scope from a descriptor of the scope's root,
// following no symbolic link on the way and never leaving the root, so that
// what is opened is the entry the scope admitted, even when another program
// swaps a folder on the way for a link after the check.
#include <fcntl.h>
#include <sys/types.h>

#include <filesystem>

#include "host/common/owner.hpp"

namespace tovanel::facilities {

void close_descriptor(int fd) noexcept;
constexpr int no_descriptor() noexcept {
  return -1; // what open gives on failure
}
using Descriptor = Owner<int, &close_descriptor, &no_descriptor>;

enum class BeneathWay {
  Kernel, // openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS; Walk where the kernel lacks it
  Walk,   // one openat per component, each with O_NOFOLLOW, from the root's descriptor
};

/// `relative` ("." for the root itself) opened under `root` with `flags`
/// (and `mode` when they hold O_CREAT). A link at any component fails with
/// ELOOP, except at the last with O_PATH | O_NOFOLLOW, which opens the link
/// itself; a ".." or an absolute path fails with EXDEV. Failure: an empty
/// descriptor, errno set.
Descriptor open_beneath(int root, const std::filesystem::path& relative, int flags, mode_t mode = 0,
                        BeneathWay way = BeneathWay::Kernel);

} // namespace tovanel::facilities
