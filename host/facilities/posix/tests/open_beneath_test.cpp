// Opening beneath the scope's root, by openat2 and by the walk that stands in
// for it on kernels without openat2: both keep the same rules.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/facilities/posix/open_beneath.hpp"

namespace tovanel::facilities {
namespace {

namespace fs = std::filesystem;

class Beneath : public ::testing::TestWithParam<BeneathWay> {
protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("tovanel-beneath-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(static_cast<int>(GetParam())));
    fs::remove_all(base);
    fs::create_directories(base / "root" / "sub");
    fs::create_directories(base / "outside");
    std::ofstream(base / "root" / "sub" / "a.txt") << "inside";
    std::ofstream(base / "outside" / "a.txt") << "secret";
    fs::create_directory_symlink(base / "outside", base / "root" / "race");
    fs::create_directory_symlink(base / "root" / "sub", base / "root" / "sub_link");
    fs::create_symlink(base / "outside" / "a.txt", base / "root" / "last");
    root = Descriptor(::open((base / "root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(root);
  }
  void TearDown() override { fs::remove_all(base); }

  fs::path base;
  Descriptor root;
};

std::string read_all(int fd) {
  std::string out;
  char buf[64];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

TEST_P(Beneath, NoLinkIsFollowedAndNothingAboveTheRootIsReached) {
  const struct {
    const char* relative;
    int flags;
    int error; // 0: opens
  } cases[] = {
      {"sub/a.txt", O_RDONLY, 0},
      {".", O_RDONLY | O_DIRECTORY, 0},
      {"race/a.txt", O_RDONLY, ELOOP},     // a folder on the way is a link out
      {"sub_link/a.txt", O_RDONLY, ELOOP}, // even one that stays inside
      {"last", O_RDONLY, ELOOP},
      {"last", O_PATH | O_NOFOLLOW, 0}, // the link itself
      {"race/new.txt", O_WRONLY | O_CREAT, ELOOP},
      {"last", O_WRONLY | O_CREAT | O_TRUNC, ELOOP},
      {"../outside/a.txt", O_RDONLY, EXDEV},
      {"sub/../../outside/a.txt", O_RDONLY, EXDEV},
      {"/etc/passwd", O_RDONLY, EXDEV},
      {"missing/a.txt", O_RDONLY, ENOENT},
  };
  for (const auto& c : cases) {
    errno = 0;
    const Descriptor fd = open_beneath(root.get(), c.relative, c.flags, 0644, GetParam());
    EXPECT_EQ(static_cast<bool>(fd), c.error == 0) << c.relative;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << c.relative;
    }
  }
  const Descriptor inside = open_beneath(root.get(), "sub/a.txt", O_RDONLY, 0, GetParam());
  EXPECT_EQ(read_all(inside.get()), "inside");
  EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
  std::ifstream secret(base / "outside" / "a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
}

TEST_P(Beneath, CreatesInsideThroughTheParentFolder) {
  const Descriptor fd =
      open_beneath(root.get(), "sub/new.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600, GetParam());
  ASSERT_TRUE(fd);
  ASSERT_EQ(::write(fd.get(), "n", 1), 1);
  EXPECT_TRUE(fs::is_regular_file(base / "root" / "sub" / "new.txt"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, Beneath, ::testing::Values(BeneathWay::Kernel, BeneathWay::Walk),
                         [](const auto& info) {
                           return info.param == BeneathWay::Kernel ? "Kernel" : "Walk";
                         });

} // namespace
} // namespace tovanel::facilities
