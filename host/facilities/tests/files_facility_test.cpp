// What a Files answer may cost, and where it is answered: on either platform.
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/facilities/files_facility.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::facilities {
namespace {

namespace fs = std::filesystem;
using commands::Outcome;
using json = tovanel::Json;

class FilesAnswers : public ::testing::Test {
protected:
  FilesAnswers()
      : root(fs::temp_directory_path() /
             ("tovanel-files-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root);
  }
  ~FilesAnswers() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void write(const std::string& name, std::size_t size, char fill) {
    std::ofstream(root / name, std::ios::binary) << std::string(size, fill);
  }
  std::string the_file(const std::string& name) {
    return "the file `" + path_text(fs::canonical(root / name)) + "` is too large for the page: ";
  }

  fs::path root;
};

// The script of a text of n NULs: JSON.parse('"\\u0000..."'), seven
// characters a NUL and sixteen around them.
constexpr std::size_t kMostNuls = (http::kMaxReplyScript - 16) / 7;

TEST_F(FilesAnswers, RepliesAreBoundedAsHttpRepliesAre) {
  const std::string values = "it holds more than 1048576 bytes";
  const std::string script = "its reply would take more than 32 MiB of script text";
  const struct {
    const char* op;
    std::size_t size;
    char fill;
    const std::string* refusal; // nullptr: read whole
  } cases[] = {
      {"readFile", http::kMaxReplyValues, '\0', nullptr},
      {"readFile", http::kMaxReplyValues + 1, '\0', &values},
      {"readTextFile", kMostNuls, '\0', nullptr},
      {"readTextFile", kMostNuls + 1, '\0', &script},
      // Invalid UTF-8 becomes U+FFFD, as long in the script as a NUL.
      {"readTextFile", kMostNuls + 1, '\xFF', &script},
      {"readTextFile", http::kMaxReplyScript - 16, 'a', nullptr},
      {"readTextFile", http::kMaxReplyScript + 1, 'a', &script},
  };
  FilesFacility files(root);
  for (const auto& c : cases) {
    const std::string what = std::string(c.op) + " of " + std::to_string(c.size);
    write("f.bin", c.size, c.fill);
    const Outcome r = files.answer(c.op, {{"path", "f.bin"}});
    if (c.refusal == nullptr) {
      ASSERT_TRUE(r.ok()) << what << ": " << r.error();
      EXPECT_EQ(c.op == std::string("readFile") ? r.value().size()
                                                : r.value().get_ref<const std::string&>().size(),
                c.size)
          << what;
    } else {
      ASSERT_FALSE(r.ok()) << what;
      EXPECT_EQ(r.error(), the_file("f.bin") + *c.refusal) << what;
    }
  }
}

TEST_F(FilesAnswers, AHugeFileIsRefusedBeforeItIsRead) {
  // Sparse where the file system allows it: reading it all would take minutes.
  { std::ofstream(root / "huge.bin"); }
  fs::resize_file(root / "huge.bin", std::uintmax_t{64} << 30);
  FilesFacility files(root);
  for (const char* op : {"readFile", "readTextFile"}) {
    const Outcome r = files.answer(op, {{"path", "huge.bin"}});
    ASSERT_FALSE(r.ok()) << op;
    EXPECT_TRUE(r.error().starts_with(the_file("huge.bin"))) << r.error();
  }
}

TEST_F(FilesAnswers, WritesAreBoundedToWhatAReadCanGiveBack) {
  FilesFacility files(root);
  const std::string refusal = "the file `" + path_text(fs::canonical(root) / "w.txt") +
                              "` is too large to write: its contents hold more than 32 MiB";
  const json over_text = std::string(http::kMaxReplyScript + 1, 'a');
  EXPECT_EQ(files.answer("writeFile", {{"path", "w.txt"}, {"contents", over_text}}).error(),
            refusal);
  const json over_bytes(std::vector<int>(http::kMaxReplyScript + 1, 0));
  EXPECT_EQ(files.answer("writeFile", {{"path", "w.txt"}, {"contents", over_bytes}}).error(),
            refusal);
  EXPECT_FALSE(fs::exists(root / "w.txt"));
  const json most = std::string(http::kMaxReplyScript, 'a');
  EXPECT_TRUE(files.answer("writeFile", {{"path", "w.txt"}, {"contents", most}}).ok());
  EXPECT_EQ(fs::file_size(root / "w.txt"), http::kMaxReplyScript);
}

TEST_F(FilesAnswers, CallsAreAnsweredByTheFacilitysWorkersNotTheCaller) {
  write("a.txt", 3, 'a');
  FilesFacility files(root);
  for (const char* op : {"readFile", "readTextFile", "writeFile", "readDir", "exists"}) {
    std::promise<std::thread::id> answered;
    files.handle(op, {{"cmd", op}, {"path", "a.txt"}, {"contents", "b"}},
                 [&](commands::Reply) { answered.set_value(std::this_thread::get_id()); });
    auto where = answered.get_future();
    ASSERT_EQ(where.wait_for(std::chrono::seconds(30)), std::future_status::ready) << op;
    EXPECT_NE(where.get(), std::this_thread::get_id()) << op;
  }
}

} // namespace
} // namespace tovanel::facilities
