// The Files scope against hostile Windows paths, a junction and a symbolic
// link that lead out of the data folder, on the real file system.
#include <windows.h>
#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/common/windows/handle_owners.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {
namespace {
namespace fs = std::filesystem;

// The reparse data of a junction (mount point), as ntifs.h lays it out.
struct MountPointReparseBuffer {
  DWORD tag;
  WORD data_length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_length;
  WORD print_offset;
  WORD print_length;
  wchar_t paths[1024];
};

// Makes `link` a junction to the folder `target`, as "mklink /J" does.
bool make_junction(const fs::path& link, const fs::path& target) {
  fs::create_directory(link);
  const FileOwner h(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  if (!h) {
    return false;
  }
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::wstring print = target.wstring();
  MountPointReparseBuffer buffer{};
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  const auto bytes = [](const std::wstring& s) { return static_cast<WORD>(s.size() * 2); };
  buffer.substitute_offset = 0;
  buffer.substitute_length = bytes(substitute);
  buffer.print_offset = static_cast<WORD>(bytes(substitute) + 2);
  buffer.print_length = bytes(print);
  std::memcpy(buffer.paths, substitute.c_str(), bytes(substitute) + 2);
  std::memcpy(reinterpret_cast<char*>(buffer.paths) + buffer.print_offset, print.c_str(),
              bytes(print) + 2);
  buffer.data_length = static_cast<WORD>(8 + buffer.print_offset + buffer.print_length + 2);
  DWORD returned = 0;
  return ::DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, &buffer, buffer.data_length + 8,
                           nullptr, 0, &returned, nullptr) != FALSE;
}

class WindowsDataFolder : public ::testing::Test {
protected:
  void SetUp() override {
    base = fs::temp_directory_path() /
           ("tovanel-scope-" + std::to_string(::GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "Silvanode.Desktop";
    fs::create_directories(root / "sub");
    fs::create_directories(root / "EBWebView" / "Default");
    fs::create_directories(base / "outside");
    std::ofstream(root / "inside.txt") << "inside";
    std::ofstream(base / "outside" / "secret.txt") << "secret";
  }
  void TearDown() override {
    // A junction is removed as the empty folder it is, never through it.
    ::RemoveDirectoryW((root / "junction_out").c_str());
    std::error_code ec;
    fs::remove_all(base, ec);
  }

  bool admitted(const std::string& requested, ScopeUse use = ScopeUse::Entry) {
    return static_cast<bool>(resolve_in_scope(root, requested, use));
  }

  fs::path base, root;
};

TEST_F(WindowsDataFolder, HostilePathsAreRefusedAndPlainOnesAdmitted) {
  const std::string r = root.string();
  const std::string b = base.string();
  const std::pair<std::string, bool> cases[] = {
      {"inside.txt", true},
      {"sub\\new.txt", true}, // not there yet: a file to write
      {"sub/new.txt", true},
      {"SUB\\..\\inside.txt", true},
      {r + "\\inside.txt", true},
      {r + "/sub/./new.txt", true},
      {"..\\outside\\secret.txt", false},
      {"sub\\..\\..\\outside\\secret.txt", false},
      {"sub/..\\../outside/secret.txt", false}, // mixed separators
      {r + "\\..\\outside\\secret.txt", false},
      {b + "\\outside\\secret.txt", false},
      {"C:outside", false},                     // relative to the current folder of C:
      {"\\Windows\\win.ini", false},            // the current drive's root
      {"\\\\127.0.0.1\\c$\\secret.txt", false}, // UNC
      {"\\\\?\\" + r + "\\inside.txt", false},  // device path
      {"\\\\.\\" + r + "\\inside.txt", false},
      {"inside.txt:hidden", false}, // alternate data stream
      {"EBWebView\\Default\\Cookies", false},
      {"ebwebview/Default", false},
      {"sub\\..\\EBWebView", false},
      {"", false},
      {std::string("inside.txt\0.png", 15), false},
  };
  for (const auto& [requested, expected] : cases) {
    EXPECT_EQ(admitted(requested), expected) << requested;
  }
}

TEST_F(WindowsDataFolder, TheFolderItselfOnlyWhereAsked) {
  EXPECT_FALSE(admitted(root.string()));
  EXPECT_TRUE(admitted(root.string(), ScopeUse::EntryOrRoot));
  EXPECT_TRUE(admitted(root.string() + "\\", ScopeUse::EntryOrRoot));
  EXPECT_FALSE(admitted(root.string() + "\\..", ScopeUse::EntryOrRoot));
}

TEST_F(WindowsDataFolder, RefusalNamesThePathAsGiven) {
  const auto refused = resolve_in_scope(root, "..\\outside", ScopeUse::Entry);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "path not allowed on the configured scope: ..\\outside");
}

TEST_F(WindowsDataFolder, AJunctionOutOfTheFolderIsRefused) {
  if (!make_junction(root / "junction_out", base / "outside")) {
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    GTEST_SKIP() << "this file system makes no junctions (Wine): see LinkOutOfTheFolderIsRefused";
  }
  // The junction really leads out: the file behind it is readable through it.
  std::ifstream through(root / "junction_out" / "secret.txt");
  ASSERT_TRUE(through.good());
  for (const char* requested :
       {"junction_out\\secret.txt", "junction_out\\planted.txt", "junction_out"}) {
    EXPECT_FALSE(admitted(requested, ScopeUse::EntryOrRoot)) << requested;
  }
}

TEST_F(WindowsDataFolder, AJunctionIntoTheFolderIsFollowed) {
  if (!make_junction(base / "data_link", root)) {
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    GTEST_SKIP() << "this file system makes no junctions (Wine)";
  }
  const auto resolved = resolve_in_scope(base / "data_link", "inside.txt", ScopeUse::Entry);
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_TRUE(fs::equivalent(resolved.value().path, root / "inside.txt"));
  ::RemoveDirectoryW((base / "data_link").c_str());
}

// A link made outside the program (under Wine, the build machine's symbolic
// link, which Wine shows as a reparse point) leads out of the data folder.
TEST(WindowsLinkedDataFolder, LinkOutOfTheFolderIsRefused) {
  const char* folder = std::getenv("TOVANEL_LINKED_DATA_FOLDER");
  if (folder == nullptr) {
    GTEST_SKIP() << "no linked data folder was prepared";
  }
  const fs::path root(folder);
  ASSERT_TRUE(std::ifstream(root / "link_out" / "secret.txt").good()) << root;
  for (const char* requested : {"link_out\\secret.txt", "link_out/planted.txt", "link_out"}) {
    EXPECT_FALSE(resolve_in_scope(root, requested, ScopeUse::EntryOrRoot)) << requested;
  }
  EXPECT_TRUE(resolve_in_scope(root, "new.txt", ScopeUse::Entry));
}

// Entries the scope admitted while `root`\`name` was a folder of its own,
// reached after it became a link or junction to `outside`: the calls open
// nothing behind it.
void expect_calls_refused_behind(const fs::path& root, const wchar_t* name,
                                 const fs::path& outside) {
  const ScopedEntry file{root, root / name / "secret.txt"};
  const ScopedEntry created{root, root / name / "planted.txt"};
  const ScopedEntry listed{root, root / name};
  const std::string before = [&] {
    std::ifstream in(outside / "secret.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_FALSE(before.empty()) << "the way out does not lead to the file behind it";
  const std::string stopped = " (os error 681)"; // ERROR_STOPPED_ON_SYMLINK
  const auto read = read_file_bytes(file, 1024);
  ASSERT_FALSE(read) << read.value().bytes;
  EXPECT_TRUE(read.error().ends_with(stopped)) << read.error();
  for (const ScopedEntry* entry : {&file, &created}) {
    const auto written = write_file_bytes(*entry, "planted");
    ASSERT_FALSE(written) << entry->path;
    EXPECT_TRUE(written.error().ends_with(stopped)) << written.error();
  }
  EXPECT_FALSE(entry_exists(file));
  const auto listing = list_folder(listed);
  ASSERT_FALSE(listing);
  EXPECT_TRUE(listing.error().ends_with(stopped)) << listing.error();
  std::ifstream after(outside / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
  EXPECT_FALSE(fs::exists(outside / "planted.txt"));
}

TEST(WindowsLinkedDataFolder, CallsRefuseAFolderThatBecameALinkAfterTheCheck) {
  const char* folder = std::getenv("TOVANEL_LINKED_DATA_FOLDER");
  if (folder == nullptr) {
    GTEST_SKIP() << "no linked data folder was prepared";
  }
  const fs::path root = fs::path(folder).make_preferred();
  expect_calls_refused_behind(root, L"link_out", root.parent_path() / "outside");
}

TEST_F(WindowsDataFolder, CallsRefuseAFolderThatBecameAJunctionAfterTheCheck) {
  fs::create_directories(root / "junction_out");
  std::ofstream(root / "junction_out" / "secret.txt") << "inside";
  const auto admitted = resolve_in_scope(root, "junction_out\\secret.txt", ScopeUse::Entry);
  ASSERT_TRUE(admitted);
  fs::remove_all(root / "junction_out");
  if (!make_junction(root / "junction_out", base / "outside")) {
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    GTEST_SKIP() << "this file system makes no junctions (Wine): see "
                    "CallsRefuseAFolderThatBecameALinkAfterTheCheck";
  }
  // The root as the scope resolved it (long names, the drive's form).
  expect_calls_refused_behind(admitted.value().root, L"junction_out", base / "outside");
}

} // namespace
} // namespace tovanel::facilities
