// The Windows forms of the facilities: the Files facility through the router
// with hostile Windows paths and links, its calls on a link at the last
// component, and the Path facility's Windows folders.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/common/windows/wide_text.hpp"
#include "host/config/data_folders.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/tests/router_fixture.hpp"

namespace tovanel::facilities {
namespace {

using namespace router_test;

std::string environment(const char* name) {
  return config::process_environment(name).value_or("");
}

std::string contents(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

TEST_F(Router, FilesRefuseHostileWindowsPaths) {
  fs::create_directories(data / "sub");
  fs::create_directories(data / "webview" / "EBWebView" / "Default");
  fs::create_directories(data / "EBWebView");
  std::ofstream(data_home / "secret.txt") << "secret";
  const std::string d = path_text(data);
  const std::string h = path_text(data_home);
  const std::string hostile[] = {
      "..\\secret.txt",
      "sub\\..\\..\\secret.txt",
      "sub/..\\../secret.txt", // mixed separators
      d + "\\..\\secret.txt",
      h + "\\secret.txt",
      "C:secret.txt",                  // relative to the current folder of C:
      "\\secret.txt",                  // the current drive's root
      "\\\\127.0.0.1\\c$\\secret.txt", // UNC: checked, never contacted
      "\\\\?\\" + d + "\\notes.txt",   // device path
      "notes.txt:hidden",              // alternate data stream
      "webview\\EBWebView\\Default\\Cookies",
      "WEBVIEW\\localstorage",
      "ebwebview\\x",
  };
  for (const std::string& path : hostile) {
    for (const json& message :
         {json{{"cmd", "writeFile"}, {"path", path}, {"contents", "x"}},
          json{{"cmd", "readTextFile"}, {"path", path}}, json{{"cmd", "exists"}, {"path", path}},
          json{{"cmd", "readDir"}, {"path", path}}}) {
      const Reply r = call("Fs", message);
      EXPECT_FALSE(r.ok) << message.dump();
      EXPECT_EQ(r.value, "path not allowed on the configured scope: " + path) << message.dump();
    }
  }
  EXPECT_EQ(contents(data_home / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(data / "notes.txt"));

  // The same file by either separator and any case.
  EXPECT_TRUE(call("Fs", {{"cmd", "writeFile"}, {"path", "sub/Notes.txt"}, {"contents", "n"}}).ok);
  EXPECT_EQ(call("Fs", {{"cmd", "readTextFile"}, {"path", "SUB\\notes.TXT"}}).value, "n");
  EXPECT_EQ(call("Fs", {{"cmd", "readTextFile"}, {"path", d + "/sub\\.\\notes.txt"}}).value, "n");
}

bool under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A symbolic link at the last component. Wine makes such links but neither
// opens them as themselves nor lists them as links, so this runs on Windows.
TEST_F(Router, FilesCallsDoNotFollowALinkAtTheLastComponent) {
  if (under_wine()) {
    GTEST_SKIP() << "Wine opens a link's target even when asked for the link itself";
  }
  fs::create_directories(data);
  std::ofstream(data_home / "secret.txt") << "secret";
  const fs::path link = data / "link.txt";
  constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!::CreateSymbolicLinkW(link.c_str(), (data_home / "secret.txt").c_str(), kUnprivileged)) {
    GTEST_SKIP() << "no symbolic link can be made here (Windows without developer mode)";
  }
  // The scope refuses the link's name; the calls refuse it on their own too,
  // for a link swapped in after the scope's check.
  EXPECT_FALSE(call("Fs", {{"cmd", "readTextFile"}, {"path", "link.txt"}}).ok);
  const ScopedEntry at_link{data, link};
  const auto read = read_file_bytes(at_link, 1024);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().ends_with(" (os error 681)")) << read.error(); // stopped on a link
  EXPECT_FALSE(write_file_bytes(at_link, "planted"));
  EXPECT_EQ(contents(data_home / "secret.txt"), "secret");
  EXPECT_TRUE(entry_exists(at_link));

  const auto listed = list_folder({data, data});
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_TRUE(listed.value()[0].is_symlink);
  EXPECT_FALSE(listed.value()[0].is_file || listed.value()[0].is_directory);
}

TEST_F(Router, PathNamesTheWindowsFolders) {
  // The known folders, against the environment Windows (and Wine) sets up.
  const std::pair<std::string, std::string> cases[] = {
      {"Home", environment("USERPROFILE")},
      {"LocalData", environment("LOCALAPPDATA")},
      {"Cache", environment("LOCALAPPDATA")},
      {"Data", environment("APPDATA")},
      {"Config", environment("APPDATA")},
      {"AppConfig", environment("APPDATA") + "\\Silvanode.Desktop"},
      {"AppCache", environment("LOCALAPPDATA") + "\\Silvanode.Desktop"},
      {"Temp", path_text(path_from_text(environment("TEMP")).lexically_normal())},
  };
  for (const auto& [directory, expected] : cases) {
    ASSERT_FALSE(expected.empty()) << directory;
    const Reply r = call("Path", {{"cmd", "resolveDirectory"}, {"directory", directory}});
    EXPECT_TRUE(r.ok) << directory << ": " << r.value;
    EXPECT_TRUE(::CompareStringOrdinal(to_wide(r.value.get<std::string>())->c_str(), -1,
                                       to_wide(expected)->c_str(), -1, TRUE) == CSTR_EQUAL)
        << directory << ": " << r.value << " against " << expected;
  }
  for (const std::string directory : {"Desktop", "Document", "Download"}) {
    const Reply r = call("Path", {{"cmd", "resolveDirectory"}, {"directory", directory}});
    EXPECT_TRUE(r.ok) << directory << ": " << r.value;
    EXPECT_TRUE(path_from_text(r.value.get<std::string>()).is_absolute()) << r.value;
  }
  EXPECT_EQ(call("Path", {{"cmd", "resolveDirectory"}, {"directory", "AppLocalData"}}).value,
            path_text(data));
}

} // namespace
} // namespace tovanel::facilities
