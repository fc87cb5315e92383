#include "host/shell/bridge_guard.hpp"

#include <set>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

TEST(BridgeGuard, TokensAreLongHexAndDifferEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string token = random_token();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(BridgeGuard, ComparesTokensExactly) {
  EXPECT_TRUE(same_token("0123abcd", "0123abcd"));
  EXPECT_FALSE(same_token("0123abcd", "0123abce"));
  EXPECT_FALSE(same_token("0123abcd", "0123abc"));
  EXPECT_FALSE(same_token("", "0123abcd"));
}

TEST(BridgeGuard, AcceptsOnlyItsOwnHostNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1:1420", true},
      {"localhost:1420", true},
      {"LocalHost:1420", true},
      {"127.0.0.1:14200", false},
      {"127.0.0.1:142", false},
      {"127.0.0.1", false},
      {"localhost", false},
      {"evil.example:1420", false},
      {"localhost.evil.example:1420", false},
      {"192.168.1.20:1420", false},
      {"", false},
  };
  for (const auto& [host, own] : cases) {
    EXPECT_EQ(is_own_host(host, 1420), own) << host;
  }
}

TEST(BridgeGuard, TabIdsAreShortPlainNames) {
  EXPECT_TRUE(is_tab_id("3f2a9c"));
  EXPECT_TRUE(is_tab_id("A-b-9"));
  EXPECT_TRUE(is_tab_id(std::string(64, 'a')));
  EXPECT_FALSE(is_tab_id(std::string(65, 'a')));
  EXPECT_FALSE(is_tab_id(""));
  EXPECT_FALSE(is_tab_id("a/b"));
  EXPECT_FALSE(is_tab_id("a b"));
  EXPECT_FALSE(is_tab_id("a\nb"));
}

} // namespace
} // namespace tovanel::shell
