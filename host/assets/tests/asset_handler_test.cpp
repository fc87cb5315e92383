/*
 * Sends URLs through serve_asset over a small compressed table and checks the body, content type,
 * allowed origin, diagnostic text and error. kFiles is both the source of the table and the list
 * of expected bodies, so a case only names the key whose content must come back. Each test builds
 * its own fixture and keeps it alive while the table is in use, because the table refers to memory
 * the fixture owns.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "host/assets/asset_handler.hpp"
#include "host/assets/tests/brotli_fixture.hpp"

namespace {

using tovanel::assets::serve_asset;
using tovanel::assets::testing::FixtureTable;

constexpr const char* kOrigin = "tovanel://localhost";
// The explicit length is needed because the text contains NULs: 8 signature bytes, 4 length bytes
// and the 4 letters of IHDR make 16. Must stay above kFiles, which copies it during
// initialization.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// Contents with leading NULs are built with an explicit length, or they would end up empty. The
// literal for "/clip.mp4" is split after \x18 because the "f" of "ftyp" would otherwise be read as
// another hex digit; 4 + 8 bytes give its length of 12. "/latin1.html" and "/raw.bin" both hold
// the lone byte 0xE9, which is not valid UTF-8: the page is expected to change on the way out, the
// binary file is not.
const std::map<std::string, std::string> kFiles = {
    {"/index.html", "<!doctype html>\n<html><head><meta http-equiv=\"content-security-policy\" "
                    "content=\"\"></head><body>start</body></html>"},
    {"/dashboard/admin.html", "<!doctype html>\n<html><body>admin ../</body></html>"},
    {"/docs/index.html", "<!doctype html><p>docs</p>"},
    {"/guide.html", "<!doctype html><p>guide</p>"},
    {"/favicon.png", kPng},
    {"/logo", kPng},
    {"/_app/version.json", R"({"version":"1773990515461"})"},
    {"/_app/immutable/chunks/auth-944fbc45.js", "export function apiRequest() {}"},
    {"/_app/immutable/assets/ripple-381b2121.svg",
     "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
    {"/_app/immutable/assets/_layout-b31f3a64.css", "body{margin:0}"},
    {"/latin1.html", "<p>caf\xE9</p>"},
    {"/raw.bin", "caf\xE9"},
    {"/a.mjs", "export {};"},
    {"/list.csv", "a,b\n1,2\n"},
    {"/icon.ico", std::string("\0\0\1\0\1\0", 6)},
    {"/font.woff2", "wOF2\0\1\0\0"},
    {"/clip.mp4", std::string("\0\0\0\x18"
                              "ftypmp42",
                              12)},
    {"/data.JSON", R"({"a":1})"},
    {"/notes.txt", "plain words"},
};

FixtureTable make_fixture() {
  FixtureTable fixture;
  for (const auto& [key, content] : kFiles) {
    fixture.add(key, content);
  }
  // share looks up an existing entry and throws without one, so it has to follow the loop that
  // adds "/index.html". Both shells decode to the start page, which is why their cases name
  // "/index.html" as served.
  fixture.share("/register.html", "/index.html").share("/dashboard.html", "/index.html");
  // Sits beside the intact "/guide.html", so a request for "/guide" finds its exact key first and
  // must still move on to the page.
  fixture.add_raw("/guide", {0xDE, 0xAD, 0xBE, 0xEF}, 4); // does not decompress
  return fixture;
}

// One request and its expected outcome. For an address without a key of its own, `served` names
// the fallback: "/docs" has neither "/docs" nor "/docs.html" in the table and ends at
// "/docs/index.html".
struct ServeCase {
  std::string url;
  std::string served; // key in kFiles whose content is the body
  std::string content_type;
  bool diagnostic; // whether the ".html" fallback line is written
};

// The diagnostic flag separates direct hits from fallbacks. "/dashboard/admin" is no key itself,
// so the line is written and "/dashboard/admin.html" answers; "/favicon.png" is a key and stays
// silent. An unknown address also writes the line, then receives the start page.
TEST(ServeAsset, AnswersEveryRequestFromTheTable) {
  auto fixture = make_fixture();
  const auto& table = fixture.table();
  const std::string o = kOrigin;
  const ServeCase cases[] = {
      // the start page and the route shells
      {o, "/index.html", "text/html", false},
      {o + "/", "/index.html", "text/html", false},
      {o + "/index.html", "/index.html", "text/html", false},
      {o + "/register?x=1#top", "/index.html", "text/html", true},
      {o + "/register#top?x=1", "/index.html", "text/html", true},
      {o + "/dashboard/", "/index.html", "text/html", true},
      {o + "/dashboard/admin", "/dashboard/admin.html", "text/html", true},
      {o + "/dashboard%2Fadmin", "/dashboard/admin.html", "text/html", true},
      {o + "/dashboard%5cadmin", "/dashboard/admin.html", "text/html", true},
      {o + "/docs", "/docs/index.html", "text/html", true},
      // a key whose data does not decompress is passed over
      {o + "/guide", "/guide.html", "text/html", true},
      // media types: by the bytes, by the extension, ".svg" always by extension
      {o + "/_app/immutable/chunks/auth-944fbc45.js", "/_app/immutable/chunks/auth-944fbc45.js",
       "text/javascript", false},
      {o + "/favicon.png", "/favicon.png", "image/png", false},
      {o + "/logo", "/logo", "image/png", false},
      {o + "/_app/immutable/assets/ripple-381b2121.svg",
       "/_app/immutable/assets/ripple-381b2121.svg", "image/svg+xml", false},
      {o + "/_app/version.json", "/_app/version.json", "application/json", false},
      {o + "/_app/immutable/assets/_layout-b31f3a64.css",
       "/_app/immutable/assets/_layout-b31f3a64.css", "text/css", false},
      {o + "/a.mjs", "/a.mjs", "text/javascript", false},
      {o + "/list.csv", "/list.csv", "text/csv", false},
      {o + "/raw.bin", "/raw.bin", "application/octet-stream", false},
      {o + "/icon.ico", "/icon.ico", "image/vnd.microsoft.icon", false},
      {o + "/font.woff2", "/font.woff2", "font/woff2", false},
      {o + "/clip.mp4", "/clip.mp4", "video/mp4", false},
      {o + "/data.JSON", "/data.JSON", "text/html", false}, // extensions are case-sensitive
      {o + "/notes.txt", "/notes.txt", "text/html", false},
      // unknown addresses get the start page shell
      {o + "/no/such/page", "/index.html", "text/html", true},
      {o + "/_app/immutable/chunks/missing.js", "/index.html", "text/html", true},
      // separators, dot segments and hostile paths only ever select a key or the start page
      {o + "//favicon.png", "/favicon.png", "image/png", false},
      {o + "/./_app\\version.json", "/_app/version.json", "application/json", false},
      {o + "/_app/../favicon.png", "/index.html", "text/html", true},
      {o + "/../../etc/passwd", "/index.html", "text/html", true},
      {o + "/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html", true},
      {o + "/favicon.png%00", "/index.html", "text/html", true},
      {o + "/caf%E9", "/index.html", "text/html", true},
      {o + "/" + std::string(100'000, 'a'), "/index.html", "text/html", true},
      // another spelling of the origin still yields only the path
      {"TOVANEL://LOCALHOST/favicon.png", "/favicon.png", "image/png", false},
  };
  for (const auto& c : cases) {
    // One URL carries a path of 100,000 characters; the cut keeps failure output readable.
    SCOPED_TRACE(c.url.substr(0, 120));
    // A new stream per request, so that being empty says something about this case alone.
    std::ostringstream diagnostics;
    const auto response = serve_asset(table, c.url, kOrigin, diagnostics);
    // A fatal check, because value() is read right after it.
    ASSERT_TRUE(response.ok()) << response.error();
    const auto& r = response.value();
    // The body may contain NULs, so it is compared as a whole range of bytes, not as a C string.
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), kFiles.at(c.served));
    EXPECT_EQ(r.content_type, c.content_type);
    EXPECT_EQ(r.allow_origin, kOrigin);
    EXPECT_EQ(!diagnostics.str().empty(), c.diagnostic) << diagnostics.str();
  }
}

TEST(ServeAsset, WritesOneFallbackLineNamingTheRequestedPath) {
  auto fixture = make_fixture();
  const struct {
    std::string url, line;
  } cases[] = {
      {"/dashboard/", "Asset `dashboard` not found; fallback to dashboard.html\n"},
      {"/no/such/page?q#f", "Asset `no/such/page` not found; fallback to no/such/page.html\n"},
      {"/caf%E9", "Asset `caf\xEF\xBF\xBD` not found; fallback to caf\xEF\xBF\xBD.html\n"},
      // Decoded controls cannot break the line or reach the terminal.
      {"/a%1B%5B2J%0Ab%C2%9B", "Asset `a\\x1b[2J\\nb\\u009b` not found; fallback to "
                               "a\\x1b[2J\\nb\\u009b.html\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream diagnostics;
    ASSERT_TRUE(serve_asset(fixture.table(), kOrigin + c.url, kOrigin, diagnostics).ok());
    // Comparing the whole stream also proves that nothing else was written.
    EXPECT_EQ(diagnostics.str(), c.line);
  }
}

// The single byte 0xE9 becomes the three bytes EF BF BD, so the 11 stored bytes go out as 13. The
// recorded length in the table describes the stored page, not the body sent.
TEST(ServeAsset, PagesGoOutAsValidUtf8) {
  auto fixture = make_fixture();
  std::ostringstream diagnostics;
  const auto page =
      serve_asset(fixture.table(), "tovanel://localhost/latin1.html", kOrigin, diagnostics);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(std::string(page.value().body.begin(), page.value().body.end()),
            "<p>caf\xEF\xBF\xBD</p>");
  EXPECT_EQ(page.value().content_type, "text/html");
}

TEST(ServeAsset, FailsWhenEvenTheStartPageIsMissing) {
  FixtureTable fixture;
  // The start page has a key here, but its two raw bytes do not decompress, so it must count as
  // missing just like an absent one.
  fixture.add("/favicon.png", kPng).add_raw("/index.html", {0x01, 0x02}, 2);
  std::ostringstream diagnostics;
  const auto missing =
      serve_asset(fixture.table(), "tovanel://localhost/no/such/page", kOrigin, diagnostics);
  ASSERT_FALSE(missing.ok());
  // The error names the requested path, not the start page that was tried last.
  EXPECT_EQ(missing.error(), "asset not found: no/such/page");

  // With no entries at all, the root address is reported under the name it maps to, index.html.
  FixtureTable empty;
  const auto root = serve_asset(empty.table(), "tovanel://localhost/", kOrigin, diagnostics);
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error(), "asset not found: index.html");
}

} // namespace
