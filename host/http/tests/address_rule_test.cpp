// The one address rule, for the page's URL and for redirect targets alike.
#include "host/http/address_rule.hpp"

#include <gtest/gtest.h>

#include "host/config/host_config.hpp"

namespace tovanel::http {
namespace {

config::HttpAllowlist console_allowlist() {
  auto allowlist = config::HttpAllowlist::compile(config::console_config_texts().http_allowlist);
  EXPECT_TRUE(allowlist) << allowlist.error();
  return std::move(allowlist.value());
}

TEST(AddressRule, ThePagesUrlAndRedirectTargetsAreRefusedInTheSameWords) {
  const config::HttpAllowlist allowlist = console_allowlist();
  const struct Case {
    std::string target; // as a redirect names it
    std::string answer; // the canonical text admitted, or the refusal
  } cases[] = {
      {"http://localhost:9000/api/actions/login", "http://localhost:9000/api/actions/login"},
      {"http://LOCALHOST:9000/a/../b?q=1", "http://localhost:9000/b?q=1"},
      {"http://192.168.1.20:9000/api/x", "http://192.168.1.20:9000/api/x"},
      {"http://agent-pc:9000/api/actions/login",
       "url not allowed on the configured scope: http://agent-pc:9000/api/actions/login"},
      {"https://localhost:9000/api",
       "url not allowed on the configured scope: https://localhost:9000/api"},
      {"http://localhost:80/api", "url not allowed on the configured scope: http://localhost/api"},
  };
  for (const Case& c : cases) {
    const auto redirect = admit_redirect(allowlist, c.target);
    EXPECT_EQ(redirect ? redirect.value() : redirect.error(), c.answer) << c.target;
    // The page's URL arrives in its canonical text already: the same rule, the same words.
    const std::string canonical = c.answer.starts_with("url not allowed")
                                      ? c.answer.substr(c.answer.find(": ") + 2)
                                      : c.answer;
    const auto page = admit_address(allowlist, canonical);
    EXPECT_EQ(page ? canonical : page.error(), c.answer) << c.target;
  }
  const auto invalid = admit_redirect(allowlist, "/relative/only");
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(
      invalid.error().starts_with("Network Error: redirect to an invalid URL `/relative/only`: "))
      << invalid.error();
}

} // namespace
} // namespace tovanel::http
