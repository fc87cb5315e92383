// Runs the build tool on small folders made here and reads what it wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder: "in" plays the interface build output, while out.cpp and
// err.txt land beside it, where the tool does not collect them as input.
class EmbedAssets : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("embed-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an interrupted run under the same name would otherwise be embedded too.
    fs::remove_all(root_);
    fs::create_directories(root_ / "in");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& content) {
    const fs::path path = root_ / "in" / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the tool sees
    // the complete file.
    std::ofstream(path, std::ios::binary) << content;
  }

  // Exit status of the tool; its output file and error stream are kept.
  int run() {
    // The quotes keep paths with spaces in one piece.
    const std::string command = std::string("\"") + EMBED_ASSETS_PATH + "\" \"" +
                                (root_ / "in").string() + "\" \"" + (root_ / "out.cpp").string() +
                                "\" 2>\"" + (root_ / "err.txt").string() + "\"";
    // std::system returns a wait status, not the exit code; -1 stands for a command that did not
    // exit normally.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A file that cannot be opened reads as an empty string.
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(EmbedAssets, StoresIdenticalContentsOnceAndSortsKeys) {
  write("index.html", "<!doctype html>shell");
  write("register.html", "<!doctype html>shell");
  write("dashboard/admin.html", "<!doctype html>admin");
  write("_app/version.json", R"({"version":"1"})");
  write("a \"q\"?.txt", "odd name");
  ASSERT_EQ(run(), 0) << read("err.txt");
  const std::string cpp = read("out.cpp");

  // One array per distinct content.
  const std::regex array(R"(constexpr std::uint8_t kData\d+\[\])");
  // Five files with four distinct contents, since the two shells are equal.
  EXPECT_EQ(
      std::distance(std::sregex_iterator(cpp.begin(), cpp.end(), array), std::sregex_iterator()),
      4);

  // Entries in byte order with their decoded lengths, the two shells naming
  // the same array, the odd name as an escaped literal.
  const std::regex entry(R"re(\{("(?:[^"\\]|\\.)*"), (kData\d+), sizeof kData\d+, (\d+)\})re");
  // Fields hold the generated text as matched: the key keeps its quotes and escapes, and the
  // length is compared as digits.
  struct Entry {
    std::string key, data, decoded_size;
  };
  std::vector<Entry> entries;
  for (auto it = std::sregex_iterator(cpp.begin(), cpp.end(), entry); it != std::sregex_iterator();
       ++it) {
    entries.push_back({(*it)[1].str(), (*it)[2].str(), (*it)[3].str()});
  }
  // "_" (0x5F) sorts before "a" (0x61). The quotes and the question mark turn into \042 and \077,
  // yet the recorded length counts the file's content: "odd name" is 8.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {R"("/_app/version.json")", "15"},
      {R"("/a \042q\042\077.txt")", "8"},
      {R"("/dashboard/admin.html")", "20"},
      {R"("/index.html")", "20"},
      {R"("/register.html")", "20"}};
  // Fatal, because the indexing below relies on equal sizes.
  ASSERT_EQ(entries.size(), keys.size()) << cpp;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(entries[i].key, keys[i].first);
    EXPECT_EQ(entries[i].decoded_size, keys[i].second) << keys[i].first;
  }
  EXPECT_EQ(entries[3].data, entries[4].data);
  // The admin page and the shell both have 20 bytes, so equal length alone must not merge them.
  EXPECT_NE(entries[2].data, entries[3].data);
}

// The tool checks for index.html before it collects or writes anything, so no output file may
// appear.
TEST_F(EmbedAssets, FailsClearlyWithoutTheStartPage) {
  write("favicon.png", "png");
  EXPECT_NE(run(), 0);
  EXPECT_NE(read("err.txt").find("index.html is missing"), std::string::npos) << read("err.txt");
  EXPECT_FALSE(fs::exists(root_ / "out.cpp"));

  // Now the whole folder is gone, which the tool reports with the same message.
  fs::remove_all(root_ / "in");
  EXPECT_NE(run(), 0);
  EXPECT_NE(read("err.txt").find("is missing"), std::string::npos);
}

} // namespace
