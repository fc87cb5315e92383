#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "host/shell/folder_lock.hpp"

namespace tovanel::shell {

FolderLock::FolderLock(const std::filesystem::path& folder)
    : handle_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (handle_ >= 0) {
    ::flock(static_cast<int>(handle_), LOCK_EX);
  }
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_)); // releases the lock
  }
}

} // namespace tovanel::shell
