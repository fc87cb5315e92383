#include "host/shell/windows/explorer_launcher.hpp"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "host/commands/open_directory.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ProgramSearch, OwnFolderThenSystemFoldersThenPath) {
  EXPECT_EQ(program_search_folders(L"C:\\App", L"C:\\Windows\\system32", L"C:\\Windows",
                                   L"C:\\Tools;;\"C:\\Odd;Dir\";D:\\Bin"),
            (std::vector<std::wstring>{L"C:\\App", L"C:\\Windows\\system32", L"C:\\Windows",
                                       L"C:\\Tools", L"C:\\Odd;Dir", L"D:\\Bin"}));
  EXPECT_EQ(program_search_folders(L"C:\\App", L"", L"", L""),
            (std::vector<std::wstring>{L"C:\\App"}));
}

fs::path own_folder() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, n)).parent_path();
}

// The tests' folder holds a recording explorer.exe, found before the system's.
class OpenDirectoryOnWindows : public ::testing::Test {
protected:
  void SetUp() override {
    record = fs::temp_directory_path() /
             ("tovanel-explorer-" + std::to_string(::GetCurrentProcessId()) + ".args");
    fs::remove(record);
    ::SetEnvironmentVariableW(L"TOVANEL_EXPLORER_RECORD", record.c_str());
  }
  void TearDown() override { fs::remove(record); }

  // The arguments the recording explorer was started with.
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

  fs::path record;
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
  const auto shell = explorer_folder_shell();
  for (const std::string& path : cases) {
    const auto reply = commands::open_directory(path, shell);
    ASSERT_TRUE(reply.ok) << path << ": " << reply.value.dump();
    EXPECT_TRUE(reply.value.is_null());
    const auto args = recorded();
    ASSERT_EQ(args.size(), 2u) << path;
    // The recording explorer of the tests' own folder, not the system's.
    const fs::path program(to_wide(args[0]).value());
    EXPECT_EQ(program.filename(), "explorer.exe");
    EXPECT_TRUE(fs::equivalent(program.parent_path(), own_folder())) << args[0];
    EXPECT_EQ(args[1], path);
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
  const auto shell = explorer_folder_shell();
  for (const auto& [path, text] : cases) {
    const auto reply = commands::open_directory(path, shell);
    EXPECT_FALSE(reply.ok) << path;
    EXPECT_EQ(reply.value, text) << path;
  }
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(OpenDirectoryOnWindows, NoHandleIsLeftOpen) {
  const auto shell = explorer_folder_shell();
  commands::open_directory("C:\\warm up", shell); // first-use allocations
  recorded();
  DWORD before = 0, after = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &before);
  ASSERT_TRUE(commands::open_directory("C:\\once more", shell).ok);
  ::GetProcessHandleCount(::GetCurrentProcess(), &after);
  recorded();
  EXPECT_EQ(after, before);
}

TEST(OpenDirectoryFailures, AreRepliedWithTheSystemsText) {
  const auto nul = launch_detached({"explorer", std::string("C:\\a\0b", 6)});
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error(), system_error_text(ERROR_INVALID_PARAMETER));

  const auto missing = launch_detached({"no-such-program-tovanel", "C:\\"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), system_error_text(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace tovanel::shell::win32
