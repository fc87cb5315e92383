#include "host/shell/page_policy.hpp"

#include <tuple>

#include <gtest/gtest.h>

#include "host/shell/private_origin.hpp"

namespace tovanel::shell {
namespace {

// The two backends' origins: a custom scheme (WebKitGTK) and a plain-http
// name answered by a request filter (WebView2).
constexpr std::string_view kHttpOrigin = "http://tovanel.localhost";

TEST(PagePolicy, NavigationsStayOnTheOriginOrInheritIt) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {kPrivateOrigin, "tovanel://localhost/index.html", true},
      {kPrivateOrigin, "tovanel://localhost/dashboard?x=1#top", true},
      {kPrivateOrigin, "about:blank", true},
      {kPrivateOrigin, "about:srcdoc", true},
      {kPrivateOrigin, "about:blank#x", false},
      {kPrivateOrigin, "tovanel://localhost.example/", false},
      {kPrivateOrigin, "http://tovanel.localhost/", false},
      {kHttpOrigin, "http://tovanel.localhost/register", true},
      {kHttpOrigin, "http://tovanel.localhost/?x=1#top", true},
      {kHttpOrigin, "about:srcdoc", true},
      {kHttpOrigin, "http://tovanel.localhost@evil.example/", false},
      {kHttpOrigin, "http://tovanel.localhost:8080/", false},
      {kHttpOrigin, "https://tovanel.localhost/", false},
      {kHttpOrigin, "http://localhost:9000/api", false},
      {kHttpOrigin, "file:///C:/Windows/win.ini", false},
      {kHttpOrigin, "javascript:alert(1)", false},
      {kHttpOrigin, "", false},
  };
  for (const auto& [origin, url, taken] : cases) {
    EXPECT_EQ(accept_navigation(origin, url), taken) << origin << " " << url;
  }
}

// The address is the page's to choose: a line break in it must not start a line of its own.
TEST(PagePolicy, RefusalLinesShowControlsEscaped) {
  EXPECT_EQ(navigation_refusal("https://example.com/\n"),
            "Navigation to https://example.com/\\n refused: the window shows only the console's "
            "pages");
  EXPECT_EQ(download_refusal("tovanel://localhost/a\r\nok"),
            "Download of tovanel://localhost/a\\r\\nok refused: the window keeps no files");
}

TEST(PagePolicy, MessagesOnlyAsTextFromADocumentOfTheOrigin) {
  const std::string not_ours =
      "Command message dropped: the window is not showing the console's own page";
  const std::string not_text = "Command message dropped: it is not text";
  const std::tuple<std::string_view, std::string_view, bool, std::optional<std::string>> cases[] = {
      {kHttpOrigin, "http://tovanel.localhost/", true, std::nullopt},
      {kHttpOrigin, "http://tovanel.localhost/dashboard/admin", true, std::nullopt},
      {kHttpOrigin, "http://tovanel.localhost", true, std::nullopt},
      {kHttpOrigin, "http://tovanel.localhost/", false, not_text},
      {kHttpOrigin, "http://tovanel.localhost.example/", true, not_ours},
      {kHttpOrigin, "http://localhost:9000/", false, not_ours},
      {kHttpOrigin, "about:blank", true, not_ours},
      {kHttpOrigin, "", true, not_ours},
      {kPrivateOrigin, "tovanel://localhost/index.html", true, std::nullopt},
      {kPrivateOrigin, "tovanel://localhost/index.html", false, not_text},
      {kPrivateOrigin, "http://tovanel.localhost/", true, not_ours},
  };
  for (const auto& [origin, document, is_text, refusal] : cases) {
    EXPECT_EQ(message_refusal(origin, document, is_text), refusal) << document << " " << is_text;
  }
}

} // namespace
} // namespace tovanel::shell
