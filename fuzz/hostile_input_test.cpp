// The hostile URL and path tables, each case with its expected answer.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "fuzz/allowlist_oracle.hpp"
#include "fuzz/hostile_table.hpp"
#include "fuzz/scratch_folder.hpp"
#include "host/commands/folder_path.hpp"
#include "host/commands/reply_script.hpp"
#include "host/commands/tests/read_script_value.hpp"
#include "host/config/host_config.hpp"
#include "host/config/url/canonical_url.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/scoped_path.hpp"
#include "host/http/request_options.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::hostile {
namespace {

namespace fs = std::filesystem;
using json = tovanel::Json;

// A table that can't be read is recorded as a failure but does not end the test, since EXPECT
// can't return from the caller. The caller gets no rows, and its own minimum row count then stops
// it, so a loop over nothing can't pass.
std::vector<TableRow> table(const std::string& name) {
  auto rows = read_table(std::string(TOVANEL_HOSTILE_DIR) + "/" + name);
  EXPECT_TRUE(rows) << rows.error();
  return rows ? std::move(rows.value()) : std::vector<TableRow>{};
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and a later
// read or time check sees the finished file. An existing file is truncated first.
void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A folder is reported by a marker because it has no bytes to read. The folder check follows
// links, so a link that loops would make it throw; callers must keep links away from here.
std::string read_text(const fs::path& p) {
  if (fs::is_directory(p)) {
    return "<dir>";
  }
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Printable in a failure message whatever bytes the case holds.
std::string shown(const std::string& text) {
  return json(text).dump(-1, ' ', true, json::error_handler_t::replace);
}

TEST(HostileTable, FieldEscapesBecomeBytes) {
  // The length is given for "x\0y" because a plain literal would end at the zero byte. In the
  // fifth case the doubled backslash is consumed first, so the x41 after it stays text and is not
  // read as a hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},   {"a\\tb", "a\tb"},
      {"\\n\\r", "\n\r"},   {"x\\0y", {"x\0y", 3}},
      {"\\\\x41", "\\x41"}, {"\\x41\\xff", "A\xff"},
      {"\\x7F", "\x7f"},    {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& [field, bytes] : cases) {
    auto r = unescape(field);
    ASSERT_TRUE(r) << field << ": " << r.error();
    EXPECT_EQ(r.value(), bytes) << field;
  }
  // In order: a backslash with nothing after it, one hex digit where two are needed, a character
  // that is not a hex digit, and an unknown letter.
  for (const std::string bad : {"a\\", "\\x4", "\\xg0", "\\q"}) {
    EXPECT_FALSE(unescape(bad)) << bad;
  }
}

TEST(HostileUrls, EachGetsItsExpectedAnswerFromTheConsoleAllowlist) {
  auto allowlist = config::HttpAllowlist::compile(config::console_config_texts().http_allowlist);
  ASSERT_TRUE(allowlist) << allowlist.error();
  const auto rows = table("urls.tsv");
  ASSERT_GT(rows.size(), 50u);
  for (const auto& row : rows) {
    ASSERT_GE(row.fields.size(), 2u) << "urls.tsv:" << row.line;
    const std::string& url = row.fields[0];
    const std::string& answer = row.fields[1];
    // The third field depends on the answer: for "error" it is the exact error text, otherwise the
    // canonical URL. An accepted row may leave it out, but an error row without it would demand an
    // empty error text.
    const std::string expected_text = row.fields.size() > 2 ? row.fields[2] : "";
    const std::string where = "urls.tsv:" + std::to_string(row.line) + " " + shown(url);

    const auto canonical = config::canonical_url(url);
    // The HTTP facility reads the URL of a request through its options decoder.
    const auto decoded = http::decode_request_options({{"method", "GET"}, {"url", url}});
    // Both routes must fail with the same text, so the decoder can neither accept a URL that
    // canonicalisation rejects nor reword its error.
    if (answer == "error") {
      ASSERT_FALSE(canonical) << where << " parsed as " << canonical.value();
      EXPECT_EQ(canonical.error(), expected_text) << where;
      ASSERT_FALSE(decoded) << where;
      EXPECT_EQ(decoded.error(), expected_text) << where;
      continue;
    }
    ASSERT_TRUE(answer == "admitted" || answer == "refused") << where << ": answer " << answer;
    ASSERT_TRUE(canonical) << where << ": " << canonical.error();
    if (!expected_text.empty()) {
      EXPECT_EQ(canonical.value(), expected_text) << where;
    }
    ASSERT_TRUE(decoded) << where << ": " << decoded.error();
    // Ties the two routes together: the URL kept for the request is the same text that the
    // allowlist is asked about below.
    EXPECT_EQ(decoded.value().url, canonical.value()) << where;
    // The compiled allowlist and the hand-written reading are each held to the table, so a mistake
    // in one of them shows even when the other is right.
    EXPECT_EQ(allowlist.value().admits(canonical.value()), answer == "admitted") << where;
    EXPECT_EQ(console_allowlist_admits(canonical.value()), answer == "admitted")
        << where << " (hand-written reading of the patterns)";
  }
}

// The error text of a facility answer, or what it answered instead.
std::string error_of(const commands::Outcome& outcome) {
  // An answer is wrapped in angle brackets so that it can't pass for an expected refusal; a JSON
  // true becomes "<answered true>". Bytes that are not valid UTF-8 are replaced, because dumping
  // them strictly would throw.
  return outcome.ok()
             ? "<answered " + outcome.value().dump(-1, ' ', true, json::error_handler_t::replace) +
                   ">"
             : outcome.error();
}

class HostilePaths : public ::testing::Test {
protected:
  // Table rows can't know the scratch folder's random name, so they write marks instead:
  // "{data}/../x" becomes the data folder's path followed by "/../x".
  std::string expand(std::string path) const {
    for (const auto& [mark, value] : {std::pair{std::string("{data}"), folder.data().string()},
                                      std::pair{std::string("{base}"), folder.base().string()}}) {
      for (auto at = path.find(mark); at != std::string::npos; at = path.find(mark, at)) {
        path.replace(at, mark.size(), value);
        // Moves past the inserted text, so the search ends even if that text held the mark itself.
        at += value.size();
      }
    }
    return path;
  }

  // Built anew for each test of the fixture and removed with it, also when an ASSERT returns
  // early.
  ScratchFolder folder;
};

TEST_F(HostilePaths, EachGetsItsExpectedAnswerAndNothingOutsideChanges) {
  const auto rows = table("paths.tsv");
  ASSERT_GT(rows.size(), 40u);
  const auto outside_before = folder.outside_snapshot();
  // Resolved paths are compared with the real location, which differs from the given one if the
  // temporary folder is itself reached through a link.
  const fs::path real_data = fs::canonical(folder.data());
  facilities::FilesFacility files(folder.data());

  for (const auto& row : rows) {
    ASSERT_EQ(row.fields.size(), 2u) << "paths.tsv:" << row.line;
    const std::string path = expand(row.fields[0]);
    const std::string& answer = row.fields[1];
    ASSERT_TRUE(answer == "inside" || answer == "root" || answer == "refused")
        << "paths.tsv:" << row.line << ": answer " << answer;
    const std::string where = "paths.tsv:" + std::to_string(row.line) + " " + shown(path);
    // The refusal repeats the path as it was asked for, after the marks are expanded but before
    // anything is resolved.
    const std::string refusal = "path not allowed on the configured scope: " + path;

    const auto entry =
        facilities::resolve_in_scope(folder.data(), path, facilities::ScopeUse::Entry);
    const auto entry_or_root =
        facilities::resolve_in_scope(folder.data(), path, facilities::ScopeUse::EntryOrRoot);
    // The two uses together tell the answers apart: "inside" passes both, "root" passes only
    // EntryOrRoot, and "refused" passes neither.
    EXPECT_EQ(entry.ok(), answer == "inside") << where;
    EXPECT_EQ(entry_or_root.ok(), answer != "refused") << where;
    if (!entry) {
      EXPECT_EQ(entry.error(), refusal) << where;
    } else {
      // A search limited to position 0 is a prefix test. The added slash matters:
      // ".../b/data2/secret.txt" begins with ".../b/data" but not with ".../b/data/", and the data
      // folder itself doesn't match either.
      EXPECT_EQ(entry.value().path.string().rfind(real_data.string() + "/", 0), 0u)
          << where << " resolved to " << entry.value().path;
    }
    if (answer == "root" && entry_or_root) {
      EXPECT_EQ(entry_or_root.value().path, real_data) << where;
    }

    // The same through the facility: a refused path is neither read nor written.
    const auto read = files.answer("readTextFile", {{"path", path}});
    // The write comes after the read, so the read sees the restored tree. For an "inside" row the
    // three answers are not compared; what counts there is that the write leaves the outside
    // unchanged.
    const auto written = files.answer("writeFile", {{"path", path}, {"contents", "planted"}});
    const auto exists = files.answer("exists", {{"path", path}});
    if (answer == "refused") {
      EXPECT_EQ(error_of(read), refusal) << where;
      EXPECT_EQ(error_of(written), refusal) << where;
      EXPECT_EQ(error_of(exists), refusal) << where;
    } else if (answer == "root") {
      EXPECT_EQ(error_of(written), refusal) << where;
      EXPECT_EQ(error_of(exists), "<answered true>") << where;
    }
    // Compared after each row rather than once at the end, so a change is reported with the path
    // that caused it.
    EXPECT_EQ(folder.outside_snapshot(), outside_before) << where;
    // An accepted write leaves "planted" behind, which must be gone before the next row is
    // resolved.
    folder.restore_data();
  }
}

TEST(HostileFolders, EachGetsItsExpectedAnswer) {
  const auto rows = table("folders.tsv");
  ASSERT_GT(rows.size(), 20u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.fields.size(), 4u) << "folders.tsv:" << row.line;
    // The tie holds references, so the four names refer to the row's own fields without copying
    // them.
    const auto& [path, style, answer, expected] =
        std::tie(row.fields[0], row.fields[1], row.fields[2], row.fields[3]);
    ASSERT_TRUE(style == "posix" || style == "windows") << "folders.tsv:" << row.line;
    ASSERT_TRUE(answer == "shown" || answer == "refused") << "folders.tsv:" << row.line;
    const std::string where = "folders.tsv:" + std::to_string(row.line) + " " + shown(path);
    const auto got = commands::folder_path(path, style == "windows" ? commands::PathStyle::Windows
                                                                    : commands::PathStyle::Posix);
    ASSERT_EQ(got.ok(), answer == "shown") << where << ": " << (got ? got.value() : got.error());
    // One column serves both answers: the resulting path for "shown", the error text for
    // "refused".
    EXPECT_EQ(got ? got.value() : got.error(), expected) << where;
  }
}

TEST(HostileAnswers, EachReplyIsBoundedAndReadsBackAsSent) {
  const auto rows = table("answers.tsv");
  ASSERT_GT(rows.size(), 10u);
  for (const auto& row : rows) {
    ASSERT_GE(row.fields.size(), 6u) << "answers.tsv:" << row.line;
    const std::string where = "answers.tsv:" + std::to_string(row.line);
    http::RawResponse response;
    response.status = 200;
    // In JavaScript, "__proto__" written in an object literal sets the prototype instead of adding
    // a member, so this header checks that the name survives as plain data.
    response.headers = {{"__proto__", "x"}, {"content-type", "application/json"}};
    response.body = row.fields[0];
    // The body is field 0, then field 1 repeated, then field 3, so a short row can describe a huge
    // body. With "[", "1,", 3 and "1]" it is "[1,1,1,1]".
    const std::size_t repeat = std::stoul(row.fields[2]);
    response.body.reserve(response.body.size() + row.fields[1].size() * repeat);
    for (std::size_t i = 0; i < repeat; ++i) {
      response.body += row.fields[1];
    }
    response.body += row.fields[3];
    const auto type = static_cast<http::ResponseType>(std::stoi(row.fields[4]));
    const auto record = http::response_record("http://localhost:9000/api/x", response, type);
    if (row.fields[5] == "refused") {
      ASSERT_EQ(row.fields.size(), 7u) << where;
      ASSERT_FALSE(record) << where;
      EXPECT_EQ(record.error(), row.fields[6]) << where;
      continue;
    }
    ASSERT_EQ(row.fields[5], "answered") << where;
    ASSERT_TRUE(record) << where << ": " << record.error();
    const std::string script = commands::script_value(record.value());
    EXPECT_LE(script.size(), http::kMaxReplyScript) << where;
    // Bytes from 0x80 up fail whether char is signed or not: they are negative in the first case
    // and above 0x7e in the second.
    EXPECT_TRUE(std::all_of(script.begin(), script.end(), [](char c) {
      return c >= 0x20 && c <= 0x7e;
    })) << where;
    const auto back = commands::read_script_value(script);
    ASSERT_TRUE(back) << where;
    EXPECT_EQ(*back, record.value()) << where;
    EXPECT_EQ(back->at("rawHeaders").at("__proto__"), Json({"x"})) << where;
  }
}

// The files-scope fuzz target looks at the full snapshot only when
// outside_untouched says something changed, so every kind of change outside
// must show there; and restore_data must undo whatever a write left inside.
TEST(ScratchFolderReset, NoticesEveryChangeOutsideAndRestoresTheDataFolder) {
  // Rewriting a file moves its own modification time, while adding or removing one moves its
  // folder's. The cases cover both, including the base folder itself and the parent of the data
  // folder.
  const std::pair<const char*, void (*)(const fs::path& base)> outside_changes[] = {
      {"file rewritten", [](const fs::path& b) { write_text(b / "outside" / "secret.txt", "x"); }},
      {"file added to a folder",
       [](const fs::path& b) { write_text(b / "outside" / "planted.txt", "x"); }},
      {"file added beside the data folder",
       [](const fs::path& b) { write_text(b / "a" / "b" / "planted", "x"); }},
      {"file added at the top", [](const fs::path& b) { write_text(b / "planted", "x"); }},
      {"file removed",
       [](const fs::path& b) { fs::remove(b / "a" / "b" / "data2" / "secret.txt"); }},
  };
  for (const auto& [what, change] : outside_changes) {
    // Each change needs a fresh tree, because restore_data leaves the outside alone and the first
    // change would keep showing.
    ScratchFolder folder;
    EXPECT_TRUE(folder.outside_untouched()) << what;
    change(folder.base());
    EXPECT_FALSE(folder.outside_untouched()) << what;
  }

  ScratchFolder folder;
  const fs::path data = folder.data();
  const auto listing = [&] {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
      // Links are listed by path alone; reading through them would reach outside the data folder
      // or fail on "loop".
      entries.push_back(e.path().string() + (e.is_symlink() ? "" : " " + read_text(e.path())));
    }
    // Directory iteration has no fixed order, so unsorted listings could differ with the same
    // contents.
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  const auto before = listing();
  // The four writes trigger each of restore_data's checks once: two change the fixture files, and
  // two add an entry to the data folder and to "sub".
  write_text(data / "inside.txt", "planted");
  write_text(data / "sub" / "deeper.txt", "planted");
  write_text(data / "new.txt", "planted");
  write_text(data / "sub" / "new.txt", "planted");
  folder.restore_data();
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(folder.outside_untouched());
}

} // namespace
} // namespace tovanel::hostile
