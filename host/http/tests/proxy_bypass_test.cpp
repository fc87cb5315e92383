#include "host/http/proxy_bypass.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace tovanel::http {
namespace {

TEST(ProxyBypass, LoopbackHostsAndTheirLookAlikes) {
  const std::pair<std::string, bool> cases[] = {
      {"localhost", true},
      {"LocalHost", true},
      {"localhost.", true},
      {"app.localhost", true},
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"[::1]", true},
      {"[::ffff:7f00:1]", true},
      {"[::ffff:127.1.2.3]", true},
      // Names and addresses that only look like loopback ones.
      {"localhost.evil.example", false},
      {"evillocalhost", false},
      {"localhost-1", false},
      {"128.0.0.1", false},
      {"126.255.255.255", false},
      {"0.0.0.0", false},
      {"10.127.0.1", false},
      {"127.0.0.1.evil.example", false},
      {"[::]", false},
      {"[::2]", false},
      {"[::ffff:8000:1]", false},
      {"[::127.0.0.1]", false},
      {"[fe80::1]", false},
      {"::1", false},
      {"", false},
  };
  for (const auto& [host, loopback] : cases) {
    EXPECT_EQ(is_loopback_host(host), loopback) << host;
  }
}

TEST(ProxyBypass, TakesTheHostOfTheUrlAsLibcurlReadsIt) {
  const std::pair<const char*, bool> cases[] = {
      {"http://localhost:9000/api/actions/login", true},
      {"http://user@127.0.0.1:9000/", true},
      {"http://[::1]:9000/api", true},
      {"http://192.168.1.20:9000/api", false},
      {"http://localhost.evil.example/", false},
      {"not a url", false},
  };
  for (const auto& [url, loopback] : cases) {
    EXPECT_EQ(is_loopback_url(url), loopback) << url;
  }
}

} // namespace
} // namespace tovanel::http
