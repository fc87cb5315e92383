#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/common/owner.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/platform_paths.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

Error system_failure(std::string_view what, const fs::path& path, int err) {
  std::string reason = std::error_code(err, std::system_category()).message();
  reason.append(" (os error ").append(std::to_string(err)).append(")");
  return file_failure(what, path, reason);
}

void close_descriptor(int fd) noexcept {
  ::close(fd);
}
int no_descriptor() noexcept {
  return -1; // what open gives on failure
}
using Descriptor = Owner<int, &close_descriptor, &no_descriptor>;

} // namespace

Result<std::string> read_file_bytes(const fs::path& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    return system_failure("failed to open file", path, errno);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const auto n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to read file", path, errno);
    }
    if (n == 0) {
      return out;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

Result<void> write_file_bytes(const fs::path& path, std::string_view bytes) {
  const Descriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) {
    return system_failure("failed to open file", path, errno);
  }
  while (!bytes.empty()) {
    const auto n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to write file", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    return system_failure("failed to read folder", folder, ec.value());
  }
  std::vector<FolderEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      return system_failure("failed to read folder", folder, ec.value());
    }
    std::error_code unknown; // an entry gone meanwhile is listed as neither kind
    const auto status = it->symlink_status(unknown);
    entries.push_back({path_text(it->path().filename()), path_text(it->path()),
                       fs::is_directory(status), fs::is_regular_file(status),
                       fs::is_symlink(status)});
  }
  if (ec) {
    return system_failure("failed to read folder", folder, ec.value());
  }
  return entries;
}

bool entry_exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

} // namespace tovanel::facilities
