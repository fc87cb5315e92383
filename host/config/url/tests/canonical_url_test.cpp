#include <gtest/gtest.h>

#include "host/config/url/canonical_url.hpp"

namespace {

using tovanel::config::canonical_url;

struct UrlCase {
  std::string input, expected;
};

TEST(CanonicalUrl, NormalisesByUrlRules) {
  const UrlCase cases[] = {
      {"http://localhost:9000/api/actions/login", "http://localhost:9000/api/actions/login"},
      // scheme and host lower-cased, default ports dropped, an empty path becomes "/"
      {"HTTP://LOCALHOST:9000/api", "http://localhost:9000/api"},
      {"HtTpS://Agent-PC:8443/P?Q#F", "https://agent-pc:8443/P?Q#F"},
      {"http://localhost:80/api", "http://localhost/api"},
      {"https://h:443/", "https://h/"},
      {"ws://h:80/", "ws://h/"},
      {"http://localhost:9000", "http://localhost:9000/"},
      {"http://h?x", "http://h/?x"},
      {"http://h:/x", "http://h/x"},
      {"http://h:09000/x", "http://h:9000/x"},
      // spaces and controls around are dropped, tabs and line breaks inside removed
      {"  http://h/a\t\nb \x01", "http://h/ab"},
      {std::string("\0http://h/", 9), "http://h/"},
      // dot segments, plain and percent-encoded
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/a/%2e%2E/b", "http://h/b"},
      {"http://h/a/.%2e/b", "http://h/b"},
      {"http://h/a/%2e/b", "http://h/a/b"},
      {"http://h/a/..", "http://h/"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h/../../x", "http://h/x"},
      {"http://h/a/...", "http://h/a/..."},
      {"http://h/a%2fb/../c", "http://h/c"}, // an encoded "/" is no separator
      // backslashes are separators in http URLs
      {"http:\\\\h\\a\\..\\b", "http://h/b"},
      {"http:h/x", "http://h/x"},
      {"http:///h/x", "http://h/x"},
      // percent-encoding of the path, query and fragment
      {"http://h/a b\"<>`{}^|", "http://h/a%20b%22%3C%3E%60%7B%7D%5E|"},
      {"http://h/\xC3\xA4", "http://h/%C3%A4"},
      {"http://h/\xFF", "http://h/%EF%BF%BD"},
      {"http://h/%zz%41", "http://h/%zz%41"},
      {"http://h/?a b'c\"#d e`", "http://h/?a%20b%27c%22#d%20e%60"},
      {"http://h/#a#b", "http://h/#a#b"},
      // user information is kept, so it never reads as the host
      {"http://localhost:9000@other/x", "http://localhost:9000@other/x"},
      {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
      {"http://a@b@c/", "http://a%40b@c/"},
      {"http://:@h/", "http://h/"},
      // hosts: IPv6, IPv4 number forms, percent-encoded and international names
      {"http://[::FFFF:1.2.3.4]:80/", "http://[::ffff:102:304]/"},
      {"http://[0:0:0:0:0:0:0:1]:9000/api", "http://[::1]:9000/api"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},
      {"http://192.168.1.20:9000/api", "http://192.168.1.20:9000/api"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1./", "http://127.0.0.1/"},
      {"http://%6C%6Fcalhost:9000/", "http://localhost:9000/"},
      {"http://B\xC3\xBC"
       "cher.de/",
       "http://xn--bcher-kva.de/"},
      {"http://example.com./", "http://example.com./"},
      // the allowlist's own patterns keep their text
      {"http://**/", "http://**/"},
      {"http://*.*.*.*/*", "http://*.*.*.*/*"},
      // other schemes
      {"foo://Host/a/../b", "foo://Host/b"},
      {"foo://host", "foo://host"},
      {"foo:/.//x", "foo:/.//x"},
      {"mailto:Someone@Example.com?subject=a b", "mailto:Someone@Example.com?subject=a%20b"},
      {"file:///C:/x/../y", "file:///C:/y"},
      {"file://localhost/etc", "file:///etc"},
      {"localhost:9000/api", "localhost:9000/api"}, // scheme "localhost", opaque path
  };
  for (const auto& c : cases) {
    const auto result = canonical_url(c.input);
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error();
    EXPECT_EQ(result.value(), c.expected) << c.input;
  }
}

TEST(CanonicalUrl, CanonicalTextIsStable) {
  // Parsing a canonical text again gives the same text.
  for (const char* text :
       {"http://h/a%20b/%2e%2E/c?x y#z", "http://a%40b@[::1]:1/x", "foo:/.//x"}) {
    const auto once = canonical_url(text);
    ASSERT_TRUE(once.ok()) << text;
    const auto twice = canonical_url(once.value());
    ASSERT_TRUE(twice.ok()) << once.value();
    EXPECT_EQ(twice.value(), once.value());
  }
}

TEST(CanonicalUrl, RefusesTextsThatAreNotUrls) {
  const UrlCase cases[] = {
      {"", "relative URL without a base"},
      {"   ", "relative URL without a base"},
      {"not a url", "relative URL without a base"},
      {"/api/actions/login", "relative URL without a base"},
      {"1http://h/", "relative URL without a base"},
      {"http://", "empty host"},
      {"http:///", "empty host"},
      {"http://user@/x", "empty host"},
      {"http://:80/", "empty host"},
      {"http://h:99999/", "invalid port number"},
      {"http://h:8a/", "invalid port number"},
      {"http://h:-1/", "invalid port number"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1:2:3]/", "invalid IPv6 address"},
      {"http://[::1]x/", "invalid IPv6 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://[::1.2.3.04]/", "invalid IPv6 address"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://0x100000000/", "invalid IPv4 address"},
      {"http://a b/", "invalid domain character"},
      {"http://a<b/", "invalid domain character"},
      {"http://h%00/", "invalid domain character"},
      {"http://h%2F/", "invalid domain character"},
      {std::string("http://a\0b/", 11), "invalid domain character"},
      {"http://xn--a.com/", "invalid international domain name"},
  };
  for (const auto& c : cases) {
    const auto result = canonical_url(c.input);
    ASSERT_FALSE(result.ok()) << c.input << " gave " << result.value();
    EXPECT_EQ(result.error(), c.expected) << c.input;
  }
}

} // namespace
