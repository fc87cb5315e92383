#include "host/shell/launcher.hpp"
#include "host/shell/tests/recording_program.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

namespace fs = std::filesystem;

// A folder first on PATH holding `recorder`, a program that writes its
// arguments, one a line, to a file.
class LauncherTest : public ::testing::Test {
protected:
  void SetUp() override {
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  std::string wait_for_output() { return recorder_.wait_for_record(); }

  fs::path dir_ = fs::temp_directory_path() / ("tovanel-launcher-" + std::to_string(::getpid()));
  fixtures::RecordingProgram recorder_{dir_};
  fs::path out_ = recorder_.record();
  std::string old_path_;
};

TEST_F(LauncherTest, StartsTheProgramFromPathWithArgumentsUntouched) {
  auto started = launch_detached({"recorder", "/srv/store logs/$HOME", "'; rm -rf x"});
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(wait_for_output(), "/srv/store logs/$HOME\n'; rm -rf x\n");
}

TEST_F(LauncherTest, FailsWithTheSystemsDescription) {
  auto missing = launch_detached({"tovanel-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos)
      << missing.error();

  auto nul = launch_detached({"recorder", std::string("/tmp\0/x", 7)});
  ASSERT_FALSE(nul);
  EXPECT_NE(nul.error().find("NUL"), std::string::npos) << nul.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(out_)) << "nothing may start when an argument is refused";

  EXPECT_FALSE(launch_detached({}));
}

TEST_F(LauncherTest, OpensALinkWithTheDesktopsOpenerOfLinks) {
  fs::create_symlink(recorder_.program(), dir_ / "xdg-open");
  auto opened = open_link("https://example.com/a b;$(x)");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(wait_for_output(), "https://example.com/a b;$(x)\n");
}

} // namespace
} // namespace tovanel::shell
