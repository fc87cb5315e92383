#include "fuzz/scratch_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovanel::hostile {
namespace fs = std::filesystem;

namespace {

// Plain system calls: the fuzz targets call this after every input, and a
// stream's buffer costs more than the write itself under the sanitizers.
void write(const fs::path& p, std::string_view text) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  }
}

std::string read(const fs::path& p) {
  std::string out;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return "<unreadable>";
  }
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

const std::set<std::string> kDataEntries = {"inside.txt",    "sub",          "link_in", "link_out",
                                            "file_link_out", "dangling_out", "loop"};
const std::set<std::string> kSubEntries = {"deeper.txt", "up", "escape"};

// Removes what a test or fuzz input added to `dir`, links not followed.
void remove_extra(const fs::path& dir, const std::set<std::string>& keep) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!keep.contains(e.path().filename().string())) {
      fs::remove_all(e.path(), ec);
    }
  }
}

// The modification time that the tree is given when made and that
// restore_data gives back: any change (a file written, an entry added or
// removed) moves the time of the file or of its folder to the present.
constexpr timespec kRestored{946684800, 0}; // 1 January 2000

bool at_restored_time(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && st.st_mtim.tv_sec == kRestored.tv_sec &&
         st.st_mtim.tv_nsec == kRestored.tv_nsec;
}

void set_restored_time(const fs::path& p) {
  const timespec times[2] = {kRestored, kRestored};
  ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "tovanel-hostile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch folder under " + pattern);
  }
  base_ = pattern;
  data_ = base_ / "a" / "b" / "data";
  fs::create_directories(data_ / "sub");
  fs::create_directories(base_ / "a" / "b" / "data2");
  fs::create_directories(base_ / "outside");
  write(base_ / "outside" / "secret.txt", "secret");
  write(base_ / "a" / "b" / "data2" / "secret.txt", "secret");
  fs::create_symlink("..", data_ / "sub" / "up");
  fs::create_symlink("../../../..", data_ / "sub" / "escape");
  fs::create_symlink("inside.txt", data_ / "link_in");
  fs::create_directory_symlink(base_ / "outside", data_ / "link_out");
  fs::create_symlink(base_ / "outside" / "secret.txt", data_ / "file_link_out");
  fs::create_symlink(base_ / "outside" / "planted.txt", data_ / "dangling_out");
  fs::create_symlink("loop", data_ / "loop");
  restore_data();
  outside_.push_back(base_);
  for (const auto& [p, _] : outside_snapshot()) {
    outside_.push_back(p);
  }
  for (const fs::path& p : outside_) {
    set_restored_time(p);
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

bool ScratchFolder::outside_untouched() const {
  for (const fs::path& p : outside_) {
    if (!at_restored_time(p)) {
      return false;
    }
  }
  return true;
}

void ScratchFolder::restore_data() const {
  // Writes can add entries and change the two files; links are never
  // written through, so they stay as they are. Most inputs change nothing,
  // and the times tell which part changed.
  const fs::path sub = data_ / "sub";
  const fs::path inside = data_ / "inside.txt";
  const fs::path deeper = sub / "deeper.txt";
  bool repaired = false;
  if (!at_restored_time(inside)) {
    write(inside, "inside");
    repaired = true;
  }
  if (!at_restored_time(deeper)) {
    write(deeper, "deeper");
    repaired = true;
  }
  if (!at_restored_time(sub)) {
    remove_extra(sub, kSubEntries);
    repaired = true;
  }
  if (!at_restored_time(data_)) {
    remove_extra(data_, kDataEntries);
    repaired = true;
  }
  if (repaired) {
    for (const fs::path& p : {inside, deeper, sub, data_}) {
      set_restored_time(p);
    }
  }
}

std::map<std::string, std::string> ScratchFolder::outside_snapshot() const {
  std::map<std::string, std::string> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(base_, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == data_) {
      it.disable_recursion_pending();
      continue;
    }
    const auto status = it->symlink_status(ec);
    if (fs::is_symlink(status)) {
      out[p.string()] = "-> " + fs::read_symlink(p, ec).string();
    } else if (fs::is_directory(status)) {
      out[p.string()] = "<dir>";
    } else {
      out[p.string()] = read(p);
    }
  }
  if (ec) {
    out["<error>"] = ec.message();
  }
  return out;
}

} // namespace tovanel::hostile
