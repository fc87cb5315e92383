#include "host/common/printable.hpp"

#include <gtest/gtest.h>

namespace tovanel {
namespace {

TEST(EscapeControls, WritesOutEveryControlAndKeepsTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dashboard/admin", "dashboard/admin"},
      {"x\x1b[2J\ny", "x\\x1b[2J\\ny"},
      {"a\rb\tc", "a\\rb\\tc"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "31m",
       "csi\\u009b31m"},
      {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
      {"caf\xc3\xa9 \xc2\xa0 \xef\xbf\xbd", "caf\xc3\xa9 \xc2\xa0 \xef\xbf\xbd"},
      {"back\\slash", "back\\slash"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(escape_controls(text), expected) << text;
  }
}

} // namespace
} // namespace tovanel
