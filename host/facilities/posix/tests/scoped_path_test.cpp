// The Files facility against attempts to leave the data folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "host/facilities/file_calls.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {
namespace {

namespace fs = std::filesystem;
using commands::Outcome;
using json = tovanel::Json;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// base/data is the data folder; base/outside holds what must stay out of reach.
class DataFolder : public ::testing::Test {
protected:
  void SetUp() override {
    base = fs::temp_directory_path() /
           ("tovanel-scope-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "data";
    fs::create_directories(root / "sub");
    fs::create_directories(base / "outside");
    std::ofstream(root / "inside.txt") << "inside";
    std::ofstream(base / "outside" / "secret.txt") << "secret";
    fs::create_directory_symlink(base / "outside", root / "link_out");
    fs::create_symlink(base / "outside" / "secret.txt", root / "file_link_out");
    fs::create_symlink(base / "outside" / "planted.txt", root / "dangling_out");
    fs::create_symlink(root / "inside.txt", root / "link_in");
    fs::create_directory_symlink(root, base / "data_link");
  }
  void TearDown() override { fs::remove_all(base); }

  Outcome call(const std::string& op, json message) {
    FilesFacility files(root, excluded);
    return files.answer(op, message);
  }

  fs::path base, root;
  std::vector<fs::path> excluded;
};

TEST_F(DataFolder, ReadsStayInside) {
  enum Expect { Reads, Refused, Missing };
  struct Case {
    std::string path;
    Expect expect;
  };
  const std::string abs_root = root.string();
  const Case cases[] = {
      {"inside.txt", Reads},
      {abs_root + "/inside.txt", Reads},
      {abs_root + "/sub/../inside.txt", Reads},
      {"./sub/./../inside.txt", Reads},
      {"link_in", Reads},
      {"../outside/secret.txt", Refused},
      {"sub/../../outside/secret.txt", Refused},
      {"missing/../../outside/secret.txt", Refused},
      {abs_root + "/../outside/secret.txt", Refused},
      {(base / "outside" / "secret.txt").string(), Refused},
      {"/etc/passwd", Refused},
      {"link_out/secret.txt", Refused},
      {"file_link_out", Refused},
      {"", Refused},
      {std::string("inside.txt\0/../../outside/secret.txt", 36), Refused},
      {std::string("../outside/secret.txt\0", 22), Refused},
      // Percent signs are part of a name here, not an encoding.
      {"%2e%2e/outside/secret.txt", Missing},
      {"..%2foutside%2fsecret.txt", Missing},
      {"%2E%2E%2F%2E%2E%2Foutside/secret.txt", Missing},
      {"dangling_out", Missing},
  };
  for (const auto& c : cases) {
    const Outcome r = call("readTextFile", {{"path", c.path}});
    switch (c.expect) {
    case Reads:
      ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
      EXPECT_EQ(r.value(), "inside") << c.path;
      break;
    case Refused:
      ASSERT_FALSE(r.ok()) << c.path;
      EXPECT_EQ(r.error(), "path not allowed on the configured scope: " + c.path);
      break;
    case Missing:
      ASSERT_FALSE(r.ok()) << c.path;
      EXPECT_TRUE(r.error().starts_with("failed to open file `" + abs_root + "/")) << r.error();
      break;
    }
  }
}

TEST_F(DataFolder, WritesNeitherFollowNorCreateLinksOut) {
  const std::pair<std::string, bool> cases[] = {
      {"dangling_out", false},     // the link's target would be created outside
      {"link_out/new.txt", false}, // through a folder link
      {"file_link_out", false},    {"../outside/new.txt", false}, {"sub/new.txt", true},
  };
  for (const auto& [path, allowed] : cases) {
    const Outcome r = call("writeFile", {{"path", path}, {"contents", "x"}});
    EXPECT_EQ(r.ok(), allowed) << path << (r.ok() ? "" : ": " + r.error());
  }
  EXPECT_FALSE(fs::exists(base / "outside" / "planted.txt"));
  EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
  EXPECT_EQ(read(base / "outside" / "secret.txt"), "secret");
  EXPECT_EQ(read(root / "sub" / "new.txt"), "x");
}

TEST_F(DataFolder, WriteThenReadBytesAndText) {
  ASSERT_TRUE(call("writeFile", {{"path", "b.bin"}, {"contents", {0, 200, 10}}}).ok());
  EXPECT_EQ(call("readFile", {{"path", "b.bin"}}).value(), json({0, 200, 10}));
  // Text read of bytes that are not UTF-8 gives replacement characters.
  EXPECT_EQ(call("readTextFile", {{"path", "b.bin"}}).value(), std::string("\0\xEF\xBF\xBD\n", 5));
  ASSERT_TRUE(call("writeFile", {{"path", "t.txt"}, {"contents", "caf\xC3\xA9"}}).ok());
  EXPECT_EQ(read(root / "t.txt"), "caf\xC3\xA9");

  EXPECT_EQ(call("writeFile", {{"path", "t.txt"}, {"contents", {1, 256}}}).error(),
            "`contents`: invalid type: integer `256`, expected a byte from 0 to 255");
  EXPECT_EQ(call("writeFile", {{"path", "t.txt"}}).error(), "missing field `contents`");
  EXPECT_EQ(call("readFile", {{"path", 3}}).error(),
            "`path`: invalid type: integer `3`, expected a string");
}

TEST_F(DataFolder, ListAndExistsIncludeTheFolderItself) {
  const Outcome listing = call("readDir", {{"path", root.string()}});
  ASSERT_TRUE(listing.ok()) << listing.error();
  std::vector<std::string> names;
  for (const auto& e : listing.value()) {
    names.push_back(e["name"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"dangling_out", "file_link_out", "inside.txt",
                                             "link_in", "link_out", "sub"}));
  EXPECT_EQ(listing.value()[5], json({{"name", "sub"},
                                      {"path", (root / "sub").string()},
                                      {"isDirectory", true},
                                      {"isFile", false},
                                      {"isSymlink", false}}));
  EXPECT_TRUE(listing.value()[4]["isSymlink"]);

  EXPECT_FALSE(call("readDir", {{"path", ".."}}).ok());
  EXPECT_FALSE(call("readDir", {{"path", "link_out"}}).ok());
  EXPECT_EQ(call("exists", {{"path", "inside.txt"}}).value(), true);
  EXPECT_EQ(call("exists", {{"path", "nothing.txt"}}).value(), false);
  EXPECT_EQ(call("exists", {{"path", "."}}).value(), true);
  EXPECT_FALSE(call("exists", {{"path", "../outside/secret.txt"}}).ok());
  // Reading the folder itself as a file is not a file inside it.
  EXPECT_FALSE(call("readFile", {{"path", "."}}).ok());
}

TEST_F(DataFolder, FolderGivenThroughALinkOrWithTrailingSlash) {
  for (const fs::path& given : {base / "data_link", fs::path(root.string() + "/")}) {
    auto inside = resolve_in_scope(given, "inside.txt", ScopeUse::Entry);
    ASSERT_TRUE(inside) << given << ": " << inside.error();
    EXPECT_EQ(inside.value().path, fs::canonical(root / "inside.txt"));
    EXPECT_FALSE(resolve_in_scope(given, "../outside/secret.txt", ScopeUse::Entry));
  }
  // A sibling whose name starts like the folder's is not inside it.
  fs::create_directories(base / "data2");
  EXPECT_FALSE(resolve_in_scope(root, (base / "data2" / "x").string(), ScopeUse::Entry));
}

TEST_F(DataFolder, TheWebViewsProfileIsOutOfScope) {
  excluded = {root / "webview", root / "localstorage"};
  std::ofstream(root / "webviewer.txt") << "mine";
  fs::create_directories(root / "webview" / "localstorage");
  std::ofstream(root / "webview" / "localstorage" / "tovanel.localstorage") << "baseUrl";
  fs::create_directories(root / "localstorage");
  fs::create_directory_symlink(root / "webview", root / "to_profile");
  const std::string refused = "path not allowed on the configured scope: ";
  const std::string abs_root = root.string();
  const struct {
    std::string op;
    std::string path;
  } cases[] = {
      {"readTextFile", "webview/localstorage/tovanel.localstorage"},
      {"readFile", abs_root + "/webview/localstorage/tovanel.localstorage"},
      {"readTextFile", "sub/../webview/localstorage/tovanel.localstorage"},
      {"readTextFile", "to_profile/localstorage/tovanel.localstorage"},
      {"writeFile", "webview/localstorage/tovanel.localstorage"},
      {"writeFile", "webview/new.txt"},
      {"writeFile", "localstorage/new.txt"},
      {"readDir", "webview"},
      {"readDir", "webview/"},
      {"readDir", "to_profile"},
      {"exists", "webview"},
      {"exists", "webview/missing"},
      {"exists", "localstorage"},
  };
  for (const auto& c : cases) {
    const Outcome r = call(c.op, {{"path", c.path}, {"contents", "x"}});
    ASSERT_FALSE(r.ok()) << c.op << " " << c.path;
    EXPECT_EQ(r.error(), refused + c.path) << c.op;
  }
  EXPECT_EQ(read(root / "webview" / "localstorage" / "tovanel.localstorage"), "baseUrl");
  // The rest of the folder stays open, names that only begin alike included.
  EXPECT_EQ(call("readTextFile", {{"path", "webviewer.txt"}}).value(), "mine");
  EXPECT_TRUE(call("readDir", {{"path", "."}}).ok());
  EXPECT_EQ(call("exists", {{"path", "inside.txt"}}).value(), true);
}

// Another program swaps a folder on the way for a link out between the
// scope's check and the call: the calls open what was checked, or fail.
TEST_F(DataFolder, AFolderSwappedForALinkAfterTheCheckLeadsNowhere) {
  fs::create_directories(root / "race");
  std::ofstream(root / "race" / "secret.txt") << "inside";
  const auto file = resolve_in_scope(root, "race/secret.txt", ScopeUse::Entry);
  const auto created = resolve_in_scope(root, "race/new.txt", ScopeUse::Entry);
  const auto folder = resolve_in_scope(root, "race", ScopeUse::Entry);
  ASSERT_TRUE(file && created && folder);
  fs::remove_all(root / "race");
  fs::create_directory_symlink(base / "outside", root / "race");

  const std::string loop = " (os error 40)"; // ELOOP
  const auto got = read_file_bytes(file.value(), 1024);
  ASSERT_FALSE(got) << got.value().bytes;
  EXPECT_TRUE(got.error().ends_with(loop)) << got.error();
  for (const auto* entry : {&file.value(), &created.value()}) {
    const auto written = write_file_bytes(*entry, "planted");
    ASSERT_FALSE(written) << entry->path;
    EXPECT_TRUE(written.error().ends_with(loop)) << written.error();
    EXPECT_FALSE(entry_exists(*entry)) << entry->path;
  }
  const auto listed = list_folder(folder.value());
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().starts_with("failed to read folder `")) << listed.error();
  EXPECT_EQ(read(base / "outside" / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
}

// A call that cannot finish (a named pipe nobody writes to) holds one worker,
// not the caller: the next call is answered meanwhile.
TEST_F(DataFolder, ACallThatWaitsHoldsNeitherTheCallerNorTheNextCall) {
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  std::promise<void> next_answered;
  auto next = next_answered.get_future().share();
  // Writes at once when the facility works as it should; otherwise after a
  // while, so that a call that holds the caller ends and the order shows it.
  std::thread writer([this, next] {
    next.wait_for(std::chrono::seconds(3));
    const int fd = ::open((root / "pipe").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      (void)!::write(fd, "x", 1);
      ::close(fd);
    }
  });
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> pipe_answered;
  {
    FilesFacility files(root);
    files.handle("readTextFile", {{"cmd", "readTextFile"}, {"path", "pipe"}},
                 [&](commands::Reply r) {
                   const std::lock_guard lock(mutex);
                   order.push_back("pipe:" + r.value.get<std::string>());
                   pipe_answered.set_value();
                 });
    files.handle("exists", {{"cmd", "exists"}, {"path", "inside.txt"}}, [&](commands::Reply r) {
      const std::lock_guard lock(mutex);
      order.push_back(std::string("exists:") + (r.value == true ? "true" : "false"));
      next_answered.set_value();
    });
    EXPECT_EQ(next.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(pipe_answered.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);
  }
  writer.join();
  EXPECT_EQ(order, (std::vector<std::string>{"exists:true", "pipe:x"}));
}

} // namespace
} // namespace tovanel::facilities
