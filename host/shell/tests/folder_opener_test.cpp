#include "host/shell/gtk/folder_opener.hpp"
#include "host/shell/tests/recording_program.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

namespace fs = std::filesystem;

// A desktop of its own: one application, `recorder`, registered as the
// default handler for folders, which writes its arguments to a file.
class FolderOpenerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(dir_ / "share/applications");
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "empty");
    std::ofstream(dir_ / "share/applications/tovanel-test-files.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder_.program().string()
        << " %u\nMimeType=inode/directory;\n";
    std::ofstream(dir_ / "config/mimeapps.list")
        << "[Default Applications]\ninode/directory=tovanel-test-files.desktop\n";
    ::setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir_ / "empty").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir_ / "empty").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string wait_for_output() { return recorder_.wait_for_record(); }

  fs::path dir_ = fs::temp_directory_path() / ("tovanel-folders-" + std::to_string(::getpid()));
  fixtures::RecordingProgram recorder_{dir_};
  fs::path out_ = recorder_.record();
};

TEST_F(FolderOpenerTest, HandsTheFolderToTheFolderHandlerAsAFileUri) {
  // Missing on purpose: the handler is chosen for folders, not by looking.
  auto shown = show_folder("/srv/store logs #1/%20\xC3\xA9");
  ASSERT_TRUE(shown) << shown.error();
  // GLib gives a handler that takes URIs (%u) a local folder as its path.
  const std::string got = wait_for_output();
  EXPECT_TRUE(got == "file:///srv/store%20logs%20%231/%2520%C3%A9\n" ||
              got == "/srv/store logs #1/%20\xC3\xA9\n")
      << got;
}

TEST_F(FolderOpenerTest, RefusesWhatCannotBeAFileUri) {
  EXPECT_FALSE(show_folder(std::string("/tmp\0/x", 7)));
  EXPECT_FALSE(show_folder("relative/logs"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(out_)) << "nothing may start for a refused path";
}

TEST_F(FolderOpenerTest, TellsFoldersFromOtherThings) {
  fs::create_directories(dir_ / "logs");
  std::ofstream(dir_ / "run.sh") << "#!/bin/sh\n";
  fs::create_directory_symlink(dir_ / "logs", dir_ / "to-logs");
  fs::create_symlink(dir_ / "run.sh", dir_ / "to-run");
  const std::vector<std::pair<fs::path, commands::PathKind>> cases = {
      {dir_ / "logs", commands::PathKind::Directory},
      {dir_ / "to-logs", commands::PathKind::Directory},
      {dir_ / "run.sh", commands::PathKind::Other},
      {dir_ / "to-run", commands::PathKind::Other},
      {"/dev/null", commands::PathKind::Other},
      {dir_ / "missing", commands::PathKind::Missing},
      {dir_ / "run.sh/below", commands::PathKind::Missing},
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(local_path_kind(path.string()), kind) << path;
  }
}

} // namespace
} // namespace tovanel::shell
