#include "host/app/bridge_arguments.hpp"

#include <gtest/gtest.h>

namespace tovanel::app {
namespace {

TEST(BridgeArguments, ReadsThePort) {
  const std::vector<std::pair<std::vector<std::string>, std::uint16_t>> cases = {
      {{}, 1420},
      {{"--port", "0"}, 0},
      {{"--port", "65535"}, 65535},
      {{"--port=8080"}, 8080},
  };
  for (const auto& [args, port] : cases) {
    auto parsed = parse_bridge_port(args);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed.value(), port);
  }
}

TEST(BridgeArguments, RefusesWhatIsNotAPort) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "invalid port `65536`: expected a number from 0 to 65535"},
      {{"--port", "-1"}, "invalid port `-1`: expected a number from 0 to 65535"},
      {{"--port", "80x"}, "invalid port `80x`: expected a number from 0 to 65535"},
      {{"--port="}, "invalid port ``: expected a number from 0 to 65535"},
      {{"--verbose"}, "unknown argument `--verbose`"},
  };
  for (const auto& [args, text] : cases) {
    auto parsed = parse_bridge_port(args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), text);
  }
}

} // namespace
} // namespace tovanel::app
