// Any request URL against a small asset table: the handler must always find
// a file (the start page at worst), send one of the table's files back, name
// a media type and allow only the private origin; the keys it builds must be
// well-formed. The media type sniffer also gets the input as a body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "host/assets/asset_handler.hpp"
#include "host/assets/asset_path.hpp"
#include "host/assets/media_type.hpp"
#include "host/assets/tests/brotli_fixture.hpp"
#include "host/common/printable.hpp"
#include "host/common/utf8.hpp"

namespace {

using namespace tovanel::assets;

constexpr std::string_view kOrigin = "tovanel://localhost";

const std::pair<const char*, std::string> kFiles[] = {
    {"/index.html", "<!doctype html><html><body>start</body></html>"},
    {"/dashboard/admin.html", "<!doctype html><html><body>admin ../</body></html>"},
    {"/docs/index.html", "<!doctype html><p>docs</p>"},
    {"/latin1.html", "<p>caf\xE9</p>"},
    {"/favicon.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
    {"/_app/version.json", R"({"version":"1773990515461"})"},
    {"/_app/immutable/chunks/auth-944fbc45.js", "export function apiRequest() {}"},
    {"/_app/immutable/assets/ripple-381b2121.svg",
     "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
    {"/a b/%41.css", "body{margin:0}"},
};

struct Fixture {
  Fixture() {
    for (const auto& [key, content] : kFiles) {
      files.add(key, content);
      bodies.insert(tovanel::replace_invalid_utf8(content));
      bodies.insert(content);
    }
    files.share("/register.html", "/index.html").share("/dashboard.html", "/index.html");
    files.add_raw("/broken.js", {0xDE, 0xAD, 0xBE, 0xEF}, 4); // does not decompress
    table = &files.table(); // sorted once here, not for every input
  }
  testing::FixtureTable files;
  const EmbeddedAssetTable* table = nullptr;
  std::set<std::string, std::less<>> bodies;
  // One stream for every input's diagnostics, emptied before each use.
  std::ostringstream diagnostics;
};

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\nurl: %.*s\n", what.c_str(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

void check_key(const std::string& key, std::string_view url) {
  if (key.empty()) {
    return;
  }
  if (key.front() != '/' || key.back() == '/' || key.find("//") != std::string::npos ||
      key.find('\\') != std::string::npos || key.find("/./") != std::string::npos ||
      key.ends_with("/.")) {
    fail("malformed key `" + key + "`", url);
  }
}

void check_serve(Fixture& fixture, std::string_view url) {
  std::ostringstream& diagnostics = fixture.diagnostics;
  diagnostics.str({});
  diagnostics.clear();
  const auto response = serve_asset(*fixture.table, url, kOrigin, diagnostics);
  if (!response) {
    fail("no file for a request below the private origin: " + response.error(), url);
  }
  const auto& r = response.value();
  const std::string_view body(reinterpret_cast<const char*>(r.body.data()), r.body.size());
  if (!fixture.bodies.contains(body)) {
    fail("a body that is no file of the table", url);
  }
  if (r.content_type.empty() || r.allow_origin != kOrigin) {
    fail("headers `" + r.content_type + "` `" + r.allow_origin + "`", url);
  }
  const std::string path = requested_path(url, kOrigin);
  const std::string written = diagnostics.str();
  // The one line, its control characters written out.
  const std::string shown = tovanel::escape_controls(path);
  if (!written.empty() &&
      written != "Asset `" + shown + "` not found; fallback to " + shown + ".html\n") {
    fail("diagnostics other than the one fallback line: " + written, url);
  }
  if (!tovanel::is_valid_utf8(path)) {
    fail("requested path not UTF-8", url);
  }
  check_key(asset_key(path), url);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  check_serve(fixture, std::string(kOrigin) + std::string(input));
  check_serve(fixture, input); // any scheme and host, or none

  const std::span<const std::uint8_t> bytes(data, size);
  (void)sniff_media_type(bytes);
  if (media_type_for(input, bytes).empty()) {
    fail("no media type", input);
  }
  return 0;
}
