/*
 * Runs GlobPattern through a table of patterns and texts, then through malformed patterns and one
 * costly search. Each table row is compiled first and matched second, so a failure shows whether
 * the pattern or the match was at fault. Together the rows fix the dialect: a match covers the
 * whole text, "*" and "?" also take separators, and "**" must stand alone between separators or
 * the ends of the pattern.
 */
#include <gtest/gtest.h>

#include "host/config/url/glob_pattern.hpp"

namespace {

using tovanel::config::GlobPattern;

struct GlobCase {
  std::string pattern, text;
  bool matches;
};

TEST(GlobPattern, MatchesWholeTexts) {
  const GlobCase cases[] = {
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"abc", "ab", false},
      {"ABC", "abc", false}, // case-sensitive
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "a/c", true},
      {"?", "\xC3\xA4", true}, // one code point, two bytes
      {"*", "", true},
      {"a*c", "a/b/c", true}, // `*` crosses "/"
      {"a*c", "a/b/cd", false},
      {"*a*b*c*", "xaybzc", true},
      {"*a*b*c*", "xaybz", false},
      {"[abc]x", "bx", true},
      {"[abc]x", "dx", false},
      {"[!abc]x", "dx", true},
      {"[!abc]x", "ax", false},
      {"[a-c]", "b", true},
      {"[a-c]", "d", false},
      {"[]]", "]", true},
      {"[!]]", "a", true},
      {"[*?]", "?", true}, // no wildcards inside a set
      {"[*?]", "x", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"a\\**\\b", "a\\x\\b", true},
      {"a/**", "a/", true},
      {"a/**", "a/x/", true},
      {"a/**", "a/x", false}, // the run must end just after a separator
      {"**", "", true},
      {"**/x", "p/q\\x", true},
      {"http://**/", "http://agent-pc:9000/", true},
      {"http://**/", "http://agent-pc:9000/api", false},
  };
  for (const auto& c : cases) {
    const auto glob = GlobPattern::compile(c.pattern);
    // The assertion ends the test at the first pattern that does not compile, because the next
    // line reads value(). A wrong match is only recorded, and the remaining rows still run.
    ASSERT_TRUE(glob.ok()) << c.pattern << ": " << glob.error();
    EXPECT_EQ(glob.value().matches(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

// A "]" placed first in a set is a member, so "[!]" has no closing bracket left.
TEST(GlobPattern, RefusesMalformedPatterns) {
  for (const char* pattern :
       {"***", "a/***/b", "a**", "**b", "a/**b", "x/a**/b", "[ab", "[!]", "[", "a[!b"}) {
    EXPECT_FALSE(GlobPattern::compile(pattern).ok()) << pattern;
  }
}

TEST(GlobPattern, LongTextsDoNotBacktrackExponentially) {
  // Many `*` against a near-miss: a backtracking matcher would take ages.
  const auto glob = GlobPattern::compile("*a*a*a*a*a*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(glob.ok());
  EXPECT_FALSE(glob.value().matches(std::string(5000, 'a')));
}

} // namespace
