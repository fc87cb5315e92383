#include "host/shell/windows/standin/resource_filter.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/windows/standin/base64.hpp"

namespace tovanel::standin {
namespace {

TEST(ResourceFilter, MatchesWildcardsOverTheWholeUri) {
  struct Case {
    const char* pattern;
    const char* uri;
    bool matches;
  } cases[] = {
      {"http://tovanel.localhost/*", "http://tovanel.localhost/", true},
      {"http://tovanel.localhost/*", "http://tovanel.localhost/a/b.js?x=1", true},
      {"http://tovanel.localhost/*", "http://tovanel.localhost", false},
      {"http://tovanel.localhost/*", "http://tovanel.localhost.evil.test/", false},
      {"http://tovanel.localhost/*", "https://x.test/http://tovanel.localhost/", false},
      {"*.js", "http://a/b.js", true},
      {"*.js", "http://a/b.json", false},
      {"http://?/x", "http://a/x", true},
      {"http://?/x", "http://ab/x", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcard_matches(c.pattern, c.uri), c.matches) << c.pattern << " / " << c.uri;
  }
}

TEST(ResourceFilter, ContextAllMatchesEveryContext) {
  const std::vector<ResourceFilter> filters = {{"http://a/*", 0}, {"http://b/*", 3}};
  EXPECT_TRUE(any_filter_matches(filters, "http://a/x", 7));
  EXPECT_TRUE(any_filter_matches(filters, "http://b/x", 3));
  EXPECT_FALSE(any_filter_matches(filters, "http://b/x", 1));
}

TEST(Base64, RoundTripsAndRejectsBrokenText) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "a", "ab", "abc", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  EXPECT_EQ(base64_encode("<p>hi</p>"), "PHA+aGk8L3A+");
  for (const char* broken : {"abc", "ab=c", "a===", "@@@@"}) {
    EXPECT_FALSE(base64_decode(broken)) << broken;
  }
}

} // namespace
} // namespace tovanel::standin
