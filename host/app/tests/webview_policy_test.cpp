#include "host/shell/windows/webview_policy.hpp"

#include <gtest/gtest.h>

#include "host/app/console_resources.hpp"

namespace tovanel::shell::win32 {
namespace {

TEST(WebViewPolicy, StartPageIsTheIndexOfTheOrigin) {
  EXPECT_EQ(origin_page_url(kWebViewOrigin, "index.html"), "http://tovanel.localhost/index.html");
}

TEST(WebViewPolicy, ARequestBecomesTheAssetWithItsTwoHeaders) {
  const auto response =
      webview_resource_response(app::console_resources(), "http://tovanel.localhost/index.html");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers, "Content-Type: text/html\r\n"
                              "Access-Control-Allow-Origin: http://tovanel.localhost");
  const std::string body(response.body.begin(), response.body.end());
  EXPECT_NE(body.find("<html"), std::string::npos);
}

// A request left unanswered would go on to whatever listens on 127.0.0.1:80.
TEST(WebViewPolicy, EveryOtherRequestIsAnsweredNotFoundWithNoContent) {
  int calls = 0;
  const ResourceHandler failing = [&calls](std::string_view url,
                                           std::string_view) -> Result<assets::AssetResponse> {
    ++calls;
    return Error{"asset not found: " + std::string(url)};
  };
  for (std::string_view url : {"http://tovanel.localhost/x.js", "http://localhost:9000/api/version",
                               "http://tovanel.localhost.example/"}) {
    const WebResponse response = webview_resource_response(failing, url);
    EXPECT_EQ(response.status, 404) << url;
    EXPECT_EQ(response.reason, "Not Found");
    EXPECT_EQ(response.headers, "");
    EXPECT_TRUE(response.body.empty());
  }
  EXPECT_EQ(calls, 1); // never asked for another origin
}

} // namespace
} // namespace tovanel::shell::win32
