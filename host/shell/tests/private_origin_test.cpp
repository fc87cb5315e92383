#include "host/shell/private_origin.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

TEST(PrivateOrigin, AdmitsOnlyAddressesOfTheOriginItself) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"tovanel://localhost/index.html", true},
      {"tovanel://localhost/dashboard/admin?x=1#top", true},
      {"tovanel://localhost", true},
      {"tovanel://localhost?x", true},
      {"tovanel://localhost.example.com/index.html", false},
      {"tovanel://localhost:8080/index.html", false},
      {"tovanel://localhost@evil/", false},
      {"tovanel://other/index.html", false},
      {"http://localhost/index.html", false},
      {"https://example.com/?tovanel://localhost/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [url, admitted] : cases) {
    EXPECT_EQ(is_origin_url(kPrivateOrigin, url), admitted) << url;
  }
}

TEST(PrivateOrigin, StartPageIsAddressedByItsOwnFileName) {
  EXPECT_EQ(origin_page_url(kPrivateOrigin, "index.html"), "tovanel://localhost/index.html");
  EXPECT_EQ(origin_page_url(kPrivateOrigin, "dashboard/index.html"),
            "tovanel://localhost/dashboard/index.html");
  EXPECT_EQ(origin_page_url(kPrivateOrigin, "register.html"), "tovanel://localhost/register.html");
  EXPECT_EQ(origin_page_url(kPrivateOrigin, "my-index.html"), "tovanel://localhost/my-index.html");
  EXPECT_EQ(origin_page_url(kPrivateOrigin, ""), "tovanel://localhost/");
}

} // namespace
} // namespace tovanel::shell
