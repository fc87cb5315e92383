#include "host/shell/win32/webview_policy.hpp"

#include <sstream>

#include <gtest/gtest.h>

#include "host/app/console_resources.hpp"

namespace tovanel::shell::win32 {
namespace {

TEST(WebViewPolicy, MessagesOnlyFromTheConsolesMainFrame) {
  const std::tuple<std::string_view, bool, bool> cases[] = {
      {"http://tovanel.localhost/", true, true},
      {"http://tovanel.localhost/dashboard/admin", true, true},
      {"http://tovanel.localhost", true, true},
      {"http://tovanel.localhost/", false, false}, // a subframe of our own origin
      {"http://tovanel.localhost.example/", true, false},
      {"http://tovanel.localhost:8080/", true, false},
      {"https://tovanel.localhost/", true, false},
      {"http://localhost:9000/", true, false},
      {"about:blank", true, false},
      {"", true, false},
  };
  for (const auto& [source, main_frame, taken] : cases) {
    EXPECT_EQ(accept_web_message(source, main_frame), taken) << source << " " << main_frame;
  }
}

TEST(WebViewPolicy, NavigationsStayOnThePrivateOrigin) {
  const std::pair<std::string_view, bool> cases[] = {
      {"http://tovanel.localhost/register", true},
      {"http://tovanel.localhost/?x=1#top", true},
      {"http://tovanel.localhost@evil.example/", false},
      {"http://localhost:9000/api", false},
      {"https://example.com/", false},
      {"file:///C:/Windows/win.ini", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& [url, taken] : cases) {
    EXPECT_EQ(accept_navigation(url), taken) << url;
  }
}

TEST(WebViewPolicy, StartPageIsTheIndexOfTheOrigin) {
  EXPECT_EQ(origin_page_url(kWebViewOrigin, "index.html"), "http://tovanel.localhost/index.html");
}

TEST(WebViewPolicy, ARequestBecomesTheAssetWithItsTwoHeaders) {
  const auto response =
      webview_resource_response(app::console_resources(), "http://tovanel.localhost/index.html");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->headers, "Content-Type: text/html\r\n"
                               "Access-Control-Allow-Origin: http://tovanel.localhost");
  const std::string body(response->body.begin(), response->body.end());
  EXPECT_NE(body.find("<html"), std::string::npos);
}

TEST(WebViewPolicy, NoResponseOutsideTheOriginOrForAHandlerFailure) {
  int calls = 0;
  const ResourceHandler failing = [&calls](std::string_view url,
                                           std::string_view) -> Result<PageResource> {
    ++calls;
    return Error{"asset not found: " + std::string(url)};
  };
  EXPECT_FALSE(webview_resource_response(failing, "http://tovanel.localhost/x.js"));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(webview_resource_response(failing, "http://localhost:9000/api/version"));
  EXPECT_EQ(calls, 1); // never asked for another origin
}

} // namespace
} // namespace tovanel::shell::win32
