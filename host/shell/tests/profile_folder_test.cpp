#include "host/shell/profile_folder.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kEntries = {"cache", "localstorage", "storage",
                                                      "hsts-storage.sqlite"};

// A data folder as an earlier version left it: the web view's profile beside
// the application's own files.
class ProfileFolder : public ::testing::Test {
protected:
  void SetUp() override {
    data = fs::temp_directory_path() /
           ("tovanel-profile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data);
    fs::create_directories(data);
    profile = data / "webview";
  }
  void TearDown() override { fs::remove_all(data); }

  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void earlier_profile() {
    write(data / "localstorage/tovanel_localhost_0.localstorage", "baseUrl=http://agent:9000/api");
    write(data / "storage/salt", "pepper");
    write(data / "cache/WebKitCache/blob", "cached");
    write(data / "hsts-storage.sqlite", "hsts");
    write(data / "notes.txt", "the operator's own");
  }
  // Every file below `root`, by relative path, with its content.
  static std::map<std::string, std::string> files(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) {
      return out;
    }
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) {
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        out[fs::relative(e.path(), root).string()] = s.str();
      }
    }
    return out;
  }

  fs::path data;
  fs::path profile;
};

TEST_F(ProfileFolder, AFreshStartMakesTheSubfolder) {
  const SettledProfile settled = settle_profile(data, profile, kEntries);
  EXPECT_EQ(settled.folder, profile);
  EXPECT_EQ(settled.diagnostic, "");
  EXPECT_TRUE(fs::is_directory(profile));
}

TEST_F(ProfileFolder, AnEarlierProfileMovesWithItsStoredAddress) {
  earlier_profile();
  const SettledProfile settled = settle_profile(data, profile, kEntries);
  EXPECT_EQ(settled.folder, profile);
  EXPECT_EQ(settled.diagnostic, "");
  const std::map<std::string, std::string> moved = {
      {"cache/WebKitCache/blob", "cached"},
      {"hsts-storage.sqlite", "hsts"},
      {"localstorage/tovanel_localhost_0.localstorage", "baseUrl=http://agent:9000/api"},
      {"storage/salt", "pepper"},
  };
  EXPECT_EQ(files(profile), moved);
  EXPECT_FALSE(fs::exists(staging_folder(profile)));
  for (std::string_view entry : kEntries) {
    EXPECT_FALSE(fs::exists(data / entry)) << entry;
  }
  EXPECT_TRUE(fs::exists(data / "notes.txt")) << "only the web view's entries move";

  // The next start finds the subfolder and moves nothing again.
  write(data / "localstorage/left", "by an older version run since");
  EXPECT_EQ(settle_profile(data, profile, kEntries).folder, profile);
  EXPECT_EQ(files(profile), moved);
  EXPECT_TRUE(fs::exists(data / "localstorage/left"));
}

TEST_F(ProfileFolder, AMoveCutShortIsFinishedAtTheNextStart) {
  earlier_profile();
  fs::create_directories(staging_folder(profile));
  fs::rename(data / "localstorage", staging_folder(profile) / "localstorage");

  const SettledProfile settled = settle_profile(data, profile, kEntries);
  EXPECT_EQ(settled.folder, profile);
  EXPECT_EQ(settled.diagnostic, "");
  EXPECT_EQ(files(profile).at("localstorage/tovanel_localhost_0.localstorage"),
            "baseUrl=http://agent:9000/api");
  EXPECT_EQ(files(profile).at("storage/salt"), "pepper");
  EXPECT_FALSE(fs::exists(staging_folder(profile)));
}

TEST_F(ProfileFolder, AFailedMoveKeepsTheEarlierPlaceWhole) {
  earlier_profile();
  // The staging folder already holds a local storage that clashes with the
  // one in the data folder: that move fails.
  write(staging_folder(profile) / "localstorage/other", "x");
  const auto before = files(data / "localstorage");

  const SettledProfile settled = settle_profile(data, profile, kEntries);
  EXPECT_EQ(settled.folder, data);
  EXPECT_NE(settled.diagnostic.find("cannot move localstorage"), std::string::npos)
      << settled.diagnostic;
  EXPECT_FALSE(fs::exists(profile));
  // Whatever had moved before the failure is back.
  EXPECT_EQ(files(data / "localstorage"), before);
  EXPECT_EQ(files(data / "cache").size(), 1u);
  EXPECT_EQ(files(data / "storage").size(), 1u);
  EXPECT_TRUE(fs::exists(data / "hsts-storage.sqlite"));
}

TEST_F(ProfileFolder, AStagingNameTakenByAFileIsLeftAlone) {
  earlier_profile();
  write(staging_folder(profile), "not ours to remove");
  const SettledProfile settled = settle_profile(data, profile, kEntries);
  EXPECT_EQ(settled.folder, data);
  EXPECT_NE(settled.diagnostic, "");
  EXPECT_EQ(files(data).at("localstorage/tovanel_localhost_0.localstorage"),
            "baseUrl=http://agent:9000/api");
  EXPECT_TRUE(fs::is_regular_file(staging_folder(profile)));
}

TEST_F(ProfileFolder, WaitsWhileAnotherStartHoldsTheDataFolder) {
  earlier_profile();
  // Another program settling its profile holds the lock on the data folder.
  const int held = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::atomic<bool> done = false;
  SettledProfile settled;
  std::thread start([&] {
    settled = settle_profile(data, profile, kEntries);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done) << "moved the profile while the data folder was locked";
  EXPECT_TRUE(fs::exists(data / "localstorage"));
  ::close(held);
  start.join();
  EXPECT_EQ(settled.folder, profile);
  EXPECT_EQ(files(profile).size(), 4u);
}

} // namespace
} // namespace tovanel::shell
