/*
 * Checks the bridge's request guard without a server or a browser. The smaller tests pin down the
 * parts: token making and comparing, host names, the cookie, the query and tab ids. The last one
 * builds request heads that pass, changes them case by case and compares the status that
 * refuse_request gives.
 */
#include "host/shell/bridge/bridge_guard.hpp"

#include <set>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

TEST(BridgeGuard, TokensAreLongHexAndDifferEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string token = random_token();
    // 32 hex digits hold 128 bits, and the character check below admits lowercase digits only.
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  // A set drops duplicates, so 20 entries mean that no token came twice.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(BridgeGuard, ComparesTokensExactly) {
  EXPECT_TRUE(same_token("0123abcd", "0123abcd"));
  EXPECT_FALSE(same_token("0123abcd", "0123abce"));
  // A shorter token that is a prefix of the real one must fail, and so must an empty one.
  EXPECT_FALSE(same_token("0123abcd", "0123abc"));
  EXPECT_FALSE(same_token("", "0123abcd"));
}

TEST(BridgeGuard, AcceptsOnlyItsOwnHostNames) {
  // The port has to match as a whole: 14200 and 142 both fail against 1420, and so does a host
  // without a port. The name is compared without regard to case and must not merely begin with
  // localhost.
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

TEST(BridgeGuard, TheCookieCarriesTheTokenAndLeavesTheAddress) {
  // Browsers do not separate cookies by port, so the port is part of the name; bridges on
  // different ports then keep separate cookies.
  EXPECT_EQ(token_cookie(1420, "abc", "/__b"),
            "tovanel_bridge_1420=abc; Path=/__b; HttpOnly; SameSite=Strict");
  using Values = std::vector<std::string_view>;
  // Values come back in header order, and a name that occurs twice gives both. "name=" gives one
  // empty value, while the bare name without "=" gives none. Names that only contain the right
  // one, with an extra digit or letter, do not count.
  const std::pair<std::string, Values> cookies[] = {
      {"tovanel_bridge_1420=abc", {"abc"}},
      {"a=1; tovanel_bridge_1420=abc; b=2", {"abc"}},
      {"tovanel_bridge_14200=xyz; tovanel_bridge_1420=abc", {"abc"}},
      {"tovanel_bridge_1420=x; a=1;tovanel_bridge_1420=abc", {"x", "abc"}},
      {"tovanel_bridge_1420=", {""}},
      {"tovanel_bridge_1421=abc", {}},
      {"xtovanel_bridge_1420=abc", {}},
      {"tovanel_bridge_1420", {}},
      {"", {}},
  };
  for (const auto& [header, values] : cookies) {
    EXPECT_EQ(cookie_values(header, token_cookie_name(1420)), values) << header;
  }
  // The whole token pair goes together with its separator, even without a value, while the longer
  // name tokens stays.
  const std::pair<std::string, std::string> queries[] = {
      {"token=abc", ""},
      {"token=abc&x=1", "x=1"},
      {"a=1&token=abc&b=2", "a=1&b=2"},
      {"tokens=1&token", "tokens=1"},
      {"", ""},
  };
  for (const auto& [query, kept] : queries) {
    EXPECT_EQ(without_token(query), kept) << query;
  }
}

TEST(BridgeGuard, TabIdsAreShortPlainNames) {
  EXPECT_TRUE(is_tab_id("3f2a9c"));
  EXPECT_TRUE(is_tab_id("A-b-9"));
  // 64 characters are the last length accepted and 65 the first refused, the same limits as in the
  // page script's own check.
  EXPECT_TRUE(is_tab_id(std::string(64, 'a')));
  EXPECT_FALSE(is_tab_id(std::string(65, 'a')));
  EXPECT_FALSE(is_tab_id(""));
  EXPECT_FALSE(is_tab_id("a/b"));
  EXPECT_FALSE(is_tab_id("a b"));
  EXPECT_FALSE(is_tab_id("a\nb"));
}

// One table of heads and expected statuses. Several cases break two rules at once, and the status
// they expect fixes which check comes first.
TEST(BridgeGuard, TurnsRequestsAwayFromTheirHeadAlone) {
  const std::string token(32, 'a');
  const std::string wrong(32, 'b');
  // A request that passes; each case changes one thing of it.
  const auto command = [&] {
    RequestHead h;
    h.method = "POST";
    h.path = "/cmd";
    h.host = "127.0.0.1:1420";
    h.header_token = token;
    h.cookie_tokens = {token};
    h.tab = "t1";
    h.content_length = 40;
    return h;
  };
  // Carries the token in the query instead of the header, as the page script's EventSource does.
  const auto events = [&] {
    RequestHead h;
    h.method = "GET";
    h.path = "/events";
    h.host = "localhost:1420";
    h.query_token = token;
    h.cookie_tokens = {token};
    h.tab = "t1";
    return h;
  };
  // Has no token but the cookie's, because this is the request by which the page learns the token.
  const auto token_fetch = [&] {
    RequestHead h;
    h.method = "GET";
    h.path = "/token";
    h.host = "127.0.0.1:1420";
    h.cookie_tokens = {token};
    return h;
  };
  // The browser sends the cookie to the bridge's own paths only.
  const auto page = [&] {
    RequestHead h;
    h.method = "GET";
    h.path = "/index.html";
    h.host = "127.0.0.1:1420";
    return h;
  };
  struct Case {
    std::string name;
    RequestHead head;
    unsigned status; // 0: admitted
  };
  std::vector<Case> cases = {
      {"command", command(), 0},
      {"events", events(), 0},
      {"token", token_fetch(), 0},
      {"page", page(), 0},
  };
  // Stores a copy of the head, so h can be changed further for the next case.
  const auto add = [&](std::string name, RequestHead h, unsigned status) {
    cases.push_back({std::move(name), h, status});
  };
  RequestHead h = command();
  h.content_length = kMaxCommandBody;
  add("command of 1 MiB", h, 0);
  // The limit itself is admitted and one byte more is refused.
  h.content_length = kMaxCommandBody + 1;
  add("command over 1 MiB", h, 413);
  // h still comes from the case before, now with two faults: 403 rather than 413 shows that the
  // host is checked before the size.
  h.content_length = 1ull << 30;
  h.host = "evil.example:1420";
  add("1 GB under a foreign Host", h, 403);
  h = command();
  h.host = std::nullopt;
  add("no Host", h, 403);
  h = command();
  h.content_length = 0;
  // Without a declared length the limit cannot be applied from the head alone, hence 411.
  h.chunked = true;
  add("command of unknown length", h, 411);
  h = command();
  h.method = "GET";
  add("command by GET", h, 405);
  h = command();
  // Again two faults: the wrong token decides, not the size.
  h.header_token = wrong;
  h.content_length = 1ull << 30;
  add("1 GB with a wrong token", h, 403);
  h = command();
  // For commands the token counts in the header alone; a right one in the query does not replace
  // it.
  h.header_token = "";
  h.query_token = token;
  add("command with the token in the query", h, 403);
  h = command();
  h.tab = "a/b";
  add("command with a bad tab", h, 400);
  h = events();
  h.query_token = wrong;
  add("events with a wrong token", h, 403);
  h = events();
  h.method = "POST";
  add("events by POST", h, 405);
  h = events();
  h.tab = "";
  add("events without tab", h, 400);
  h = events();
  // Paths other than the command path take no body, so five bytes are already too many.
  h.content_length = 5;
  add("events with a body", h, 413);
  h = page();
  h.method = "HEAD";
  add("page by HEAD", h, 0);
  h = page();
  // The method is judged before the size, so this gives 405 and not 413.
  h.method = "POST";
  h.content_length = 1ull << 30;
  add("1 GB POST to a page", h, 405);
  h = page();
  h.content_length = 1ull << 30;
  add("1 GB GET of a page", h, 413);
  h = page();
  h.chunked = true;
  add("chunked GET of a page", h, 413);
  h = page();
  h.host = "LOCALHOST:1420";
  add("page by name in capitals", h, 0);
  h = page();
  h.query_token = token;
  add("the printed address, which sets the cookie", h, 0);
  // h is still the printed address here: a page request needs no token, but one that is given must
  // be right.
  h.query_token = wrong;
  add("the printed address with a wrong token", h, 403);
  h = token_fetch();
  h.method = "POST";
  add("token by POST", h, 405);
  h = token_fetch();
  h.content_length = 5;
  add("token fetch with a body", h, 413);
  // The cookie: any other local program can reach the port and send the
  // Host, and any page on another port of this host can set a cookie of the
  // same name, which the browser then sends as well (first, for a longer path).
  for (const auto& [what, own] : {std::pair{"command", command()}, std::pair{"events", events()},
                                  std::pair{"token", token_fetch()}}) {
    const std::string name(what);
    h = own;
    h.cookie_tokens = {};
    add(name + " without the cookie", h, 403);
    h.cookie_tokens = {wrong};
    add(name + " with a bogus cookie only", h, 403);
    h.cookie_tokens = {wrong, token};
    add(name + " with a bogus cookie, then the real one", h, 0);
    h.cookie_tokens = {token, wrong};
    add(name + " with the real cookie, then a bogus one", h, 0);
    h.cookie_tokens = {wrong, token.substr(1), ""};
    add(name + " with near misses only", h, 403);
  }

  for (const Case& c : cases) {
    // The paths stand in the order command, events, token, as in the call that the bridge makes.
    const auto refusal = refuse_request(c.head, 1420, token, {"/cmd", "/events", "/token"});
    EXPECT_EQ(refusal ? refusal->status : 0u, c.status) << c.name;
  }
}

} // namespace
} // namespace tovanel::shell
