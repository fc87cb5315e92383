#include "host/facilities/posix/open_beneath.hpp"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace tovanel::facilities {
namespace fs = std::filesystem;

void close_descriptor(int fd) noexcept {
  ::close(fd);
}

namespace {

Descriptor fail(int err) {
  errno = err;
  return Descriptor();
}

int retrying(auto call) {
  int fd = -1;
  do {
    fd = call();
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The components of a path the scope gave (real, so without "." or ".."
// unless hostile): anything but plain names is refused.
bool plain_names(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute()) {
    return false;
  }
  for (const fs::path& part : relative) {
    if (part == ".." || part.empty()) {
      return false;
    }
  }
  return true;
}

Descriptor walk(int root, const fs::path& relative, int flags, mode_t mode) {
  if (relative == ".") {
    return Descriptor(retrying([&] { return ::openat(root, ".", flags | O_CLOEXEC, mode); }));
  }
  Descriptor folder;
  int at = root;
  auto part = relative.begin();
  for (auto next = std::next(part); next != relative.end(); part = next++) {
    if (*part == ".") {
      continue;
    }
    // O_PATH | O_NOFOLLOW gives the link itself, refused below with ELOOP as
    // openat2 refuses it; O_PATH opens nothing else either (a pipe does not wait).
    folder = Descriptor(
        retrying([&] { return ::openat(at, part->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    if (!folder) {
      return folder;
    }
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) {
      return fail(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
      return fail(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
    }
    at = folder.get();
  }
  const int last_flags = flags | O_NOFOLLOW | O_CLOEXEC;
  return Descriptor(retrying([&] { return ::openat(at, part->c_str(), last_flags, mode); }));
}

} // namespace

Descriptor open_beneath(int root, const fs::path& relative, int flags, mode_t mode,
                        BeneathWay way) {
  if (relative != "." && !plain_names(relative)) {
    return fail(EXDEV);
  }
  if (way == BeneathWay::Kernel) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0; // openat2 refuses a mode without O_CREAT
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const int fd = retrying([&] {
      return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
    });
    // Linux before 5.6 has no openat2: the walk keeps the same rules there.
    if (fd >= 0 || errno != ENOSYS) {
      return Descriptor(fd);
    }
  }
  return walk(root, relative, flags, mode);
}

} // namespace tovanel::facilities
