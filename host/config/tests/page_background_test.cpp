// The window's colour before the page paints is the page's own background:
// were they to differ, every start would flash from one to the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/config/host_config.hpp"

namespace {

const std::filesystem::path kSource = TOVANEL_SOURCE_DIR;

TEST(PageBackground, IsTheColourOfTheInterfacesRoot) {
  std::ifstream in(kSource / "ui/style/app.css");
  ASSERT_TRUE(in) << "no ui/style/app.css";
  std::ostringstream text;
  text << in.rdbuf();
  const std::string css = text.str();
  // The :root rule's own block, not a later rule's.
  std::smatch block;
  ASSERT_TRUE(std::regex_search(css, block, std::regex(R"(:root\s*\{([^}]*)\})")))
      << "app.css has no :root rule";
  const std::string rule = block[1];
  std::smatch colour;
  ASSERT_TRUE(std::regex_search(
      rule, colour,
      std::regex(R"(background-color:\s*rgb\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\))")))
      << "the :root rule gives no background-color as rgb(r, g, b)";
  const tovanel::config::Rgb page{static_cast<std::uint8_t>(std::stoi(colour[1])),
                                  static_cast<std::uint8_t>(std::stoi(colour[2])),
                                  static_cast<std::uint8_t>(std::stoi(colour[3]))};
  const auto config = tovanel::config::build_host_config(
      tovanel::config::console_config_texts(), tovanel::config::Platform::Linux,
      [](std::string_view) -> std::optional<std::string> { return "/home/ops"; });
  ASSERT_TRUE(config) << config.error();
  const tovanel::config::Rgb host = config.value().main_window.background;
  EXPECT_EQ((std::vector<int>{host.red, host.green, host.blue}),
            (std::vector<int>{page.red, page.green, page.blue}));
}

} // namespace
