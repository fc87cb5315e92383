#include "host/facilities/file_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/common/owner.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/posix/open_beneath.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

Error system_failure(std::string_view what, const fs::path& path, int err) {
  std::string reason = std::error_code(err, std::system_category()).message();
  reason.append(" (os error ").append(std::to_string(err)).append(")");
  return file_failure(what, path, reason);
}

void close_folder(DIR* d) noexcept {
  ::closedir(d);
}
using FolderOwner = Owner<DIR*, &close_folder>;

// The entry opened from the scope's root; the root itself is the folder the
// scope resolved, opened as it is named.
Result<Descriptor> open_entry(std::string_view what, const ScopedEntry& entry, int flags,
                              mode_t mode = 0) {
  const Descriptor root(::open(entry.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return system_failure(what, entry.path, errno);
  }
  Descriptor fd = open_beneath(root.get(), entry.path.lexically_relative(entry.root), flags, mode);
  if (!fd) {
    return system_failure(what, entry.path, errno);
  }
  return fd;
}

} // namespace

Result<FileBytes> read_file_bytes(const ScopedEntry& file, std::size_t most) {
  auto opened = open_entry("failed to open file", file, O_RDONLY);
  if (!opened) {
    return Error{opened.error()};
  }
  const Descriptor fd = std::move(opened.value());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return system_failure("failed to read file", file.path, errno);
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > most) {
    return FileBytes{{}, true};
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const auto n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to read file", file.path, errno);
    }
    if (n == 0) {
      return FileBytes{std::move(out), false};
    }
    if (out.size() + static_cast<std::size_t>(n) > most) {
      return FileBytes{{}, true}; // it grew after the size was checked
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

Result<void> write_file_bytes(const ScopedEntry& file, std::string_view bytes) {
  auto opened = open_entry("failed to open file", file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!opened) {
    return Error{opened.error()};
  }
  const Descriptor fd = std::move(opened.value());
  while (!bytes.empty()) {
    const auto n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to write file", file.path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<std::vector<FolderEntry>> list_folder(const ScopedEntry& folder) {
  auto opened = open_entry("failed to read folder", folder, O_RDONLY | O_DIRECTORY);
  if (!opened) {
    return Error{opened.error()};
  }
  const FolderOwner dir(::fdopendir(opened.value().get()));
  if (!dir) {
    return system_failure("failed to read folder", folder.path, errno);
  }
  (void)opened.value().release(); // the folder stream owns it now
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (e == nullptr) {
      if (errno != 0) {
        return system_failure("failed to read folder", folder.path, errno);
      }
      return entries;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    // An entry gone meanwhile is listed as neither kind.
    struct stat st {};
    const bool known = ::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    entries.push_back({std::string(name), path_text(folder.path / e->d_name),
                       known && S_ISDIR(st.st_mode), known && S_ISREG(st.st_mode),
                       known && S_ISLNK(st.st_mode)});
  }
}

bool entry_exists(const ScopedEntry& entry) {
  // O_PATH | O_NOFOLLOW opens a link at the last component as itself.
  return static_cast<bool>(open_entry("failed to open file", entry, O_PATH | O_NOFOLLOW));
}

} // namespace tovanel::facilities
