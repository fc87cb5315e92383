#include "host/shell/windows/folder_opener.hpp"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/commands/open_directory.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/shell/windows/launcher.hpp"

namespace tovanel::shell::win32 {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path own_folder() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, n)).parent_path();
}

TEST(WindowsFolder, IsTheSystemsOwnWithItsExplorer) {
  const std::wstring folder = windows_folder();
  ASSERT_FALSE(folder.empty());
  wchar_t system_says[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryW(system_says, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_TRUE(fs::equivalent(folder, std::wstring(system_says, n)));
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "explorer.exe"));
}

// Copies of the recording explorer: the one the launcher is to start, in a
// stand-in Windows folder, and planted ones it must never start: beside the
// program (the build puts one beside the tests) and in a folder at the head
// of PATH.
class OpenDirectoryOnWindows : public ::testing::Test {
protected:
  void SetUp() override {
    base =
        fs::temp_directory_path() / ("tovanel-explorer-" + std::to_string(::GetCurrentProcessId()));
    std::error_code ignored;
    fs::remove_all(base, ignored);
    for (const fs::path& folder : {windows, on_path}) {
      fs::create_directories(base / folder);
      fs::copy_file(own_folder() / "explorer.exe", base / folder / "explorer.exe");
    }
    ASSERT_TRUE(fs::is_regular_file(own_folder() / "explorer.exe"));
    record = base / "explorer.args";
    ::SetEnvironmentVariableW(L"TOVANEL_EXPLORER_RECORD", record.c_str());
    wchar_t path[32767];
    const DWORD n = ::GetEnvironmentVariableW(L"PATH", path, 32767);
    saved_path.assign(path, n);
    ::SetEnvironmentVariableW(L"PATH", ((base / on_path).wstring() + L";" + saved_path).c_str());
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"PATH", saved_path.c_str());
    std::error_code ignored; // a copy still ending keeps its file a moment
    fs::remove_all(base, ignored);
  }

  commands::FolderShell shell() const { return explorer_folder_shell((base / windows).wstring()); }

  // The program file that ran, then the arguments it was started with.
  std::vector<std::string> recorded() {
    for (auto waited = 0ms; waited < 20s && !fs::exists(record); waited += 50ms) {
      std::this_thread::sleep_for(50ms);
    }
    std::vector<std::string> args;
    {
      std::ifstream in(record, std::ios::binary);
      for (std::string arg; std::getline(in, arg, '\0');) {
        args.push_back(arg);
      }
    }
    fs::remove(record);
    return args;
  }

  const fs::path windows = "windows";
  const fs::path on_path = "on-path";
  fs::path base;
  fs::path record;
  std::wstring saved_path;
};

TEST_F(OpenDirectoryOnWindows, AFolderPathArrivesUnchangedAndTheReplyIsNull) {
  const std::string cases[] = {
      R"(C:\ProgramData\Silvanode\logs)",
      R"(C:\Program Files\Tovanel)",
      "C:\\tab\there",
      R"(C:\dir with space\)",
      R"(C:\no_space\)",
      R"(C:\say "hi" \"there\")",
      R"(C:\ends in two \\)",
      "C:\\Users\\Zo\u00eb\\\u65e5\u5fd7",
  };
  for (const std::string& path : cases) {
    const auto reply = commands::open_directory(path, shell());
    ASSERT_TRUE(reply.ok) << path << ": " << reply.value.dump();
    EXPECT_TRUE(reply.value.is_null());
    const auto args = recorded();
    ASSERT_EQ(args.size(), 3u) << path;
    // The Windows folder's explorer ran, not one planted beside the program or on PATH.
    const fs::path program(to_wide(args[0]).value());
    EXPECT_EQ(program.filename(), "explorer.exe");
    EXPECT_TRUE(fs::equivalent(program.parent_path(), base / windows)) << args[0];
    EXPECT_TRUE(fs::equivalent(to_wide(args[1]).value(), program)) << args[1];
    EXPECT_EQ(args[2], path);
  }
}

// Nothing but a folder reaches explorer.exe, which would run a program or
// script it is given, or read an option.
TEST_F(OpenDirectoryOnWindows, AnythingButAFolderPathIsRefusedAndNothingStarts) {
  const std::string failed = "Failed to open directory: ";
  const std::string program = to_utf8((own_folder() / "explorer.exe").wstring());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", failed + "no folder given"},
      {"tab\there", failed + "not an absolute folder path"},
      {"C:relative", failed + "not an absolute folder path"},
      {"\\rooted", failed + "not an absolute folder path"},
      {"\\\\?\\C:\\x", failed + "not an absolute folder path"},
      {"/e,C:\\", failed + "a folder path may not hold a comma"},
      {"-help", failed + "a folder path may not start with \"-\""},
      {"file:///C:/Windows", failed + "a URL is not a folder path"},
      {std::string("C:\\a\0b", 6), failed + "the path holds a NUL character"},
      // Explorer reads "/root," and "/select," as switches and would run what follows.
      {"C:\\Windows\\System32\\calc.exe,", failed + "a folder path may not hold a comma"},
      {"C:\\x,/root,C:\\Windows\\System32\\calc.exe",
       failed + "a folder path may not hold a comma"},
      {"C:\\,/select," + program, failed + "a folder path may not hold a comma"},
      {to_utf8(own_folder().wstring()) + ",", failed + "a folder path may not hold a comma"},
      // Explorer would offer the user's credentials to that machine.
      {"\\\\server\\share", failed + "a network path is not a local folder"},
      {"//127.0.0.1/c$", failed + "a network path is not a local folder"},
      {program, failed + "not a folder"},
      {program + ".", failed + "not a folder"},
      {program + "\\", failed + "not a folder"},
  };
  for (const auto& [path, text] : cases) {
    const auto reply = commands::open_directory(path, shell());
    EXPECT_FALSE(reply.ok) << path;
    EXPECT_EQ(reply.value, text) << path;
  }
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(OpenDirectoryOnWindows, NoHandleIsLeftOpen) {
  const auto shell = this->shell();
  commands::open_directory("C:\\warm up", shell); // first-use allocations
  recorded();
  DWORD before = 0, after = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &before);
  ASSERT_TRUE(commands::open_directory("C:\\once more", shell).ok);
  ::GetProcessHandleCount(::GetCurrentProcess(), &after);
  recorded();
  EXPECT_EQ(after, before);
}

// Without the Windows folder's explorer the call fails, though planted
// copies stand beside the program and on PATH.
TEST_F(OpenDirectoryOnWindows, FailuresAreRepliedWithTheSystemsText) {
  const std::string failed = "Failed to open directory: ";
  const auto no_folder = commands::open_directory("C:\\", explorer_folder_shell(L""));
  EXPECT_FALSE(no_folder.ok);
  EXPECT_EQ(no_folder.value, failed + system_error_text(ERROR_FILE_NOT_FOUND));

  // Windows says the folder is missing, Wine the file.
  const auto missing =
      commands::open_directory("C:\\", explorer_folder_shell((base / "no-such-folder").wstring()));
  EXPECT_FALSE(missing.ok);
  EXPECT_THAT(missing.value.get<std::string>(),
              ::testing::AnyOf(failed + system_error_text(ERROR_PATH_NOT_FOUND),
                               failed + system_error_text(ERROR_FILE_NOT_FOUND)));

  const auto nul =
      launch_detached((base / windows / "explorer.exe").wstring(), std::string("C:\\a\0b", 6));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error(), system_error_text(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace tovanel::shell::win32
