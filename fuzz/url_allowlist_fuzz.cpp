// Any text as the URL of a request: canonicalisation must not crash, must
// give printable ASCII and must be stable (the canonical text canonicalises to
// itself, so the text that is matched is the text that is requested), and the
// console's allowlist must agree with a hand-written reading of its patterns.
// The glob matcher also gets the input as a pattern.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/allowlist_oracle.hpp"
#include "host/config/host_config.hpp"
#include "host/config/url/canonical_url.hpp"
#include "host/config/url/glob_pattern.hpp"

namespace {

using namespace tovanel;

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what.c_str(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

bool printable_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      return false;
    }
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const config::HttpAllowlist allowlist =
      config::HttpAllowlist::compile(config::console_config_texts().http_allowlist).value();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  (void)allowlist.admits(input); // whatever the text, no crash

  const auto canonical = config::canonical_url(input);
  if (canonical) {
    const std::string& c = canonical.value();
    if (!printable_ascii(c)) {
      fail("canonical text with other than printable ASCII: " + c, input);
    }
    const auto again = config::canonical_url(c);
    if (!again || again.value() != c) {
      fail("canonical text `" + c + "` canonicalises to `" +
               (again ? again.value() : "error: " + again.error()) + "`",
           input);
    }
    const bool admitted = allowlist.admits(c);
    if (admitted != hostile::console_allowlist_admits(c)) {
      fail(std::string("allowlist ") + (admitted ? "admits" : "refuses") + " `" + c +
               "` against the reading of its patterns",
           input);
    }
  }

  // The matcher's cost grows with pattern times text; short inputs say enough.
  if (size <= 512) {
    if (auto glob = config::GlobPattern::compile(input)) {
      (void)glob.value().matches(input);
      (void)glob.value().matches(canonical ? canonical.value() : std::string(input));
    }
  }
  return 0;
}
