#include "host/shell/bridge/bridge_page.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

TEST(BridgePage, PutsTheScriptFirstInTheHead) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<!doctype html><html><head><meta charset=\"utf-8\"></head></html>",
       "<!doctype html><html><head><script>S</script><meta charset=\"utf-8\"></head></html>"},
      {"<HTML><HEAD lang=\"en\">\n<title>x</title></HEAD>",
       "<HTML><HEAD lang=\"en\"><script>S</script>\n<title>x</title></HEAD>"},
      // <header> is not the head.
      {"<body><header>h</header></body>", "<script>S</script><body><header>h</header></body>"},
      {"<header></header><head></head>", "<header></header><head><script>S</script></head>"},
      {"", "<script>S</script>"},
  };
  for (const auto& [html, expected] : cases) {
    EXPECT_EQ(with_script(html, "S"), expected) << html;
  }
}

TEST(BridgePage, ShimCarriesTheBridgePathsBelowTheCookiePath) {
  for (std::string_view path : {kBridgeCommandPath, kBridgeEventsPath, kBridgeTokenPath}) {
    EXPECT_TRUE(path.starts_with(std::string(kBridgePathPrefix) + "/")) << path;
  }
  const std::string shim = bridge_shim_script();
  EXPECT_NE(shim.find(kBridgeTokenPath), std::string::npos);
  EXPECT_NE(shim.find(kBridgeCommandPath), std::string::npos);
  EXPECT_NE(shim.find(kBridgeEventsPath), std::string::npos);
  EXPECT_NE(shim.find(kBridgeTokenHeader), std::string::npos);
  EXPECT_EQ(shim.find('@'), std::string::npos) << "a placeholder was left in the shim";
}

TEST(BridgePage, EventFramesKeepEveryLineOfAScript) {
  EXPECT_EQ(event_frame("f(1);"), "data: f(1);\n\n");
  EXPECT_EQ(event_frame("a\nb\r\nc\rd"), "data: a\ndata: b\ndata: c\ndata: d\n\n");
  EXPECT_EQ(event_frame(""), "data: \n\n");
}

} // namespace
} // namespace tovanel::shell
