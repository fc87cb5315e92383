#include <gtest/gtest.h>

#include "host/config/http_allowlist.hpp"
#include "host/config/url/canonical_url.hpp"

namespace {

using tovanel::config::canonical_url;
using tovanel::config::HttpAllowlist;

const std::vector<std::string> kConsolePatterns = {
    "http://localhost:9002/*", "http://localhost:9000/*", "http://localhost:9003/*", "http://**/",
    "http://*.*.*.*/*",
};

struct AdmitCase {
  std::string url;
  bool admitted;
};

// Nothing here is ever contacted: the addresses are only checked.
TEST(HttpAllowlist, AdmitsOnlyWhatTheConsolePatternsName) {
  const auto list = HttpAllowlist::compile(kConsolePatterns);
  ASSERT_TRUE(list.ok()) << list.error();
  const AdmitCase cases[] = {
      {"http://localhost:9000/api/actions/login", true},
      {"http://LOCALHOST:9000/api", true},
      {"http://localhost:9002/x", true},
      {"http://localhost:9003/api/version", true},
      {"http://localhost:9000", true}, // no path: canonical form ends in "/"
      {"http://localhost:9001/api/actions/login", false},
      {"http://agent-pc:9000/api/actions/login", false},
      {"http://agent-pc:9000/", true},
      {"http://192.168.1.20:9000/api/actions/login", true},
      {"http://127.0.0.1:9000/api", true},
      {"https://localhost:9000/api", false},
      {"ftp://localhost:9000/", false},
      {"http://localhost:80/api", false},
      {"http://localhost/api", false},
      {"http://[::1]:9000/api", false},
      {"http://[::1]:9000/", true},
      // hostile forms
      {"http://localhost:9000@other/x", false},
      {"http://user:pw@localhost:9000/x", false},
      {"http://localhost.evil:9000/x", false},
      {"http://evil/localhost:9000/x", false},
      {"HTTP://LocalHost:9000\\api\\..\\x", true},
      {"http://agent-pc:9000/a/%2e%2e/", true},
      {"http://agent-pc:9000/a/%2e%2e", true}, // the dot segment leaves "/" at the end
      {"http://agent-pc:9000/a/%2f", false},   // an encoded "/" is not the end of a segment
      {"  http://localhost:9000/api\r\n", true},
      {"\x01http://localhost:9000/a\tpi", true},
      {"localhost:9000/api", false}, // scheme "localhost"
      // only scheme, authority and path are matched
      {"http://localhost:4455/secret#/", false},
      {"http://localhost:4455/secret?/", false},
      {"http://agent-pc:9000/api?a.b.c.d/", false},
      {"http://localhost:9000/api?next=1#top", true},
      {"http://agent-pc:9000/?next=x", true},
  };
  for (const auto& c : cases) {
    const auto canonical = canonical_url(c.url);
    ASSERT_TRUE(canonical.ok()) << c.url << ": " << canonical.error();
    EXPECT_EQ(list.value().admits(canonical.value()), c.admitted)
        << c.url << " as " << canonical.value();
  }
}

TEST(HttpAllowlist, KeepsPatternsInCanonicalForm) {
  const auto console = HttpAllowlist::compile(kConsolePatterns);
  ASSERT_TRUE(console.ok());
  EXPECT_EQ(console.value().patterns(), kConsolePatterns);

  const auto list = HttpAllowlist::compile({"HTTP://LocalHost:80/a/../b*", "http://[::1]/"});
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_EQ(list.value().patterns(),
            (std::vector<std::string>{"http://localhost/b*", "http://[::1]/"}));
  EXPECT_TRUE(list.value().admits("http://localhost/bcd"));
  EXPECT_FALSE(list.value().admits("http://localhost/a/bcd"));
}

TEST(HttpAllowlist, EmptyListAdmitsNothing) {
  const auto list = HttpAllowlist::compile({});
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE(list.value().admits("http://localhost:9000/"));
}

TEST(HttpAllowlist, RefusesPatternsThatAreNotUrlsOrGlobs) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://h/a**", "scoped URL is not a valid glob pattern: `http://h/a**`"},
      {"HTTP://H/***", "scoped URL is not a valid glob pattern: `http://h/***`"},
      {"http://h/[ab", "scoped URL is not a valid glob pattern: `http://h/[ab`"},
      {"/api/*", "scoped URL `/api/*` is not a valid URL: relative URL without a base"},
      {"http://h:port/*", "scoped URL `http://h:port/*` is not a valid URL: invalid port number"},
  };
  for (const auto& [pattern, error] : cases) {
    const auto list = HttpAllowlist::compile({"http://localhost:9000/*", pattern});
    ASSERT_FALSE(list.ok()) << pattern;
    EXPECT_EQ(list.error(), error);
  }
}

} // namespace
