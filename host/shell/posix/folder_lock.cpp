#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "host/shell/folder_lock.hpp"

namespace tovanel::shell {

FolderLock::FolderLock(const std::filesystem::path& folder)
    : handle_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (handle_) {
    ::flock(static_cast<int>(handle_.get()), LOCK_EX);
  }
}

void FolderLock::unlock(std::intptr_t handle) noexcept {
  ::close(static_cast<int>(handle)); // releases the lock
}

std::intptr_t FolderLock::no_handle() noexcept {
  return -1;
}

} // namespace tovanel::shell
