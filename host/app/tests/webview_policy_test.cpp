#include "host/shell/windows/webview_policy.hpp"

#include <gtest/gtest.h>

#include "host/app/console_resources.hpp"

namespace tovanel::shell::win32 {
namespace {

PageCore page(ResourceHandler resources) {
  return PageCore(
      {std::string(kWebViewOrigin), "index.html", browser_rules(false)}, std::move(resources),
      nullptr, [](std::string_view) {}, [] { return std::chrono::steady_clock::now(); });
}

TEST(WebViewPolicy, StartPageIsTheIndexOfTheOrigin) {
  EXPECT_EQ(origin_page_url(kWebViewOrigin, "index.html"), "http://tovanel.localhost/index.html");
}

TEST(WebViewPolicy, ARequestBecomesTheAssetWithItsTwoHeaders) {
  const auto response = webview_resource_response(page(app::console_resources()),
                                                  "http://tovanel.localhost/index.html");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers, "Content-Type: text/html\r\n"
                              "Access-Control-Allow-Origin: http://tovanel.localhost");
  const std::string body(response.body.begin(), response.body.end());
  EXPECT_NE(body.find("<html"), std::string::npos);
}

// A request left unanswered would go on to whatever listens on 127.0.0.1:80.
TEST(WebViewPolicy, EveryOtherRequestIsAnsweredNotFoundWithNoContent) {
  int calls = 0;
  PageCore failing =
      page([&calls](std::string_view url, std::string_view) -> Result<assets::AssetResponse> {
        ++calls;
        return Error{"asset not found: " + std::string(url)};
      });
  for (std::string_view url : {"http://tovanel.localhost/x.js", "http://localhost:9000/api/version",
                               "http://tovanel.localhost.example/"}) {
    const WebResponse response = webview_resource_response(failing, url);
    EXPECT_EQ(response.status, 404) << url;
    EXPECT_EQ(response.reason, "Not Found");
    EXPECT_EQ(response.headers, "");
    EXPECT_TRUE(response.body.empty());
  }
  EXPECT_EQ(calls, 1); // never asked for another origin
  failing.close();
  EXPECT_EQ(webview_resource_response(failing, "http://tovanel.localhost/x.js").status, 404);
  EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace tovanel::shell::win32
