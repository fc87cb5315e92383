/*
 * Exercises EmbeddedAssetTable::get on tables built by FixtureTable. The tests cover exact key
 * matching, round trips of large contents, and stored data that does not decode to its recorded
 * length. In each case an absent or unusable entry must come back as an empty optional, never as
 * partial bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/assets/asset_table.hpp"
#include "host/assets/tests/brotli_fixture.hpp"

namespace {

using tovanel::assets::testing::brotli_compress;
using tovanel::assets::testing::FixtureTable;

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Bytes that barely compress, so that both the compressed and the
// decompressed stream are much larger than the decoder's own buffers.
std::string noise(std::size_t size) {
  std::string out(size, '\0');
  // The fixed seed makes every run produce the same bytes.
  std::uint32_t state = 12345;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    // Unsigned arithmetic wraps modulo 2^32 by definition. The top byte is taken because the low
    // bits of such a generator repeat after short cycles.
    c = static_cast<char>(state >> 24);
  }
  return out;
}

TEST(EmbeddedAssetTable, FindsExactKeysOnly) {
  FixtureTable fixture;
  fixture.add("/index.html", "<!doctype html>start")
      .share("/register.html", "/index.html")
      .add("/_app/version.json", R"({"version":"1"})")
      .add("/empty.txt", "");
  const auto& table = fixture.table();

  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(as_text(*table.get("/index.html")), "<!doctype html>start");
  EXPECT_EQ(as_text(*table.get("/register.html")), "<!doctype html>start");
  EXPECT_EQ(as_text(*table.get("/_app/version.json")), R"({"version":"1"})");
  // An empty file is present with zero bytes, which differs from an absent key.
  const auto empty = table.get("/empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // Near misses by prefix, suffix, case and slash, plus keys that sort before the first entry ("")
  // and after the last ("/zzz").
  for (const char* absent : {"", "/", "/index", "/index.html/", "/INDEX.html", "index.html",
                             "/_app", "/_app/version.jsonx", "/zzz"}) {
    EXPECT_FALSE(table.get(absent).has_value()) << absent;
  }
}

TEST(EmbeddedAssetTable, RoundTripsFilesLargerThanItsWindows) {
  const std::string big = noise(150'000);
  std::string text;
  // 43 bytes a line, so the loop stops at 6977 lines or 300,011 bytes. This text compresses to
  // very little, giving a small input with a large output, where the noise is large on both sides.
  while (text.size() < 300'000) {
    text += "export const line = 'the same line again';\n";
  }
  FixtureTable fixture;
  fixture.add("/big.bin", big).add("/big.js", text);
  const auto& table = fixture.table();
  EXPECT_EQ(as_text(*table.get("/big.bin")), big);
  EXPECT_EQ(as_text(*table.get("/big.js")), text);
}

TEST(EmbeddedAssetTable, DataThatDoesNotDecompressToItsRecordedLengthCountsAsAbsent) {
  const std::string content = "some file content, long enough to matter";
  const auto good = brotli_compress(content);
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  trailing.push_back(0x00);
  auto flipped = good;
  // Inverts all eight bits of the second byte.
  flipped[1] ^= 0xFF;
  const std::string big = noise(20'000);
  const auto big_data = brotli_compress(big);

  // The content has 40 bytes, so the wrong lengths recorded for it are 41, 39 and 0. The large
  // stream repeats the mismatch with 15,904 and 20,001 against 20,000 real bytes. "/nothing"
  // differs from an empty file, whose Brotli stream still takes at least one byte.
  FixtureTable fixture;
  fixture.add_raw("/good", good, content.size())
      .add_raw("/garbage", {0xDE, 0xAD, 0xBE, 0xEF, 0x01}, 5)
      .add_raw("/nothing", {}, 0)
      .add_raw("/truncated", truncated, content.size())
      .add_raw("/trailing", trailing, content.size())
      .add_raw("/flipped", flipped, content.size())
      // The right stream under a wrong recorded length.
      .add_raw("/shorter-than-recorded", good, content.size() + 1)
      .add_raw("/longer-than-recorded", good, content.size() - 1)
      .add_raw("/recorded-empty", good, 0)
      .add_raw("/big-longer-than-recorded", big_data, big.size() - 4096)
      .add_raw("/big-shorter-than-recorded", big_data, big.size() + 1);
  const auto& table = fixture.table();

  // Shows that the unmodified stream decodes, so the failures below come from the changes made to
  // it.
  ASSERT_TRUE(table.get("/good").has_value());
  EXPECT_EQ(as_text(*table.get("/good")), content);
  for (const char* key : {"/garbage", "/nothing", "/truncated", "/trailing",
                          "/shorter-than-recorded", "/longer-than-recorded", "/recorded-empty",
                          "/big-longer-than-recorded", "/big-shorter-than-recorded"}) {
    EXPECT_FALSE(table.get(key).has_value()) << key;
  }
  // A flipped bit may still decode, but never to the original bytes.
  const auto decoded = table.get("/flipped");
  if (decoded) {
    EXPECT_NE(as_text(*decoded), content);
  }
}

} // namespace
