#include "host/shell/windows/launcher.hpp"
#include "host/shell/windows/tests/windows_argv.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

using testing::parse_windows_command_line;

struct Case {
  std::string argument;
  std::string line; // expected command line for the program "explorer"
};

// Each argument must come back unchanged from the standard Windows parsing,
// and the line must have the documented shape.
TEST(WindowsCommandLine, QuotesAndEscapesSoTheArgumentRoundTrips) {
  const std::vector<Case> cases = {
      {R"(C:\ProgramData\Silvanode\logs)", R"("explorer" C:\ProgramData\Silvanode\logs)"},
      {R"(C:\Program Files\Tovanel)", R"("explorer" "C:\Program Files\Tovanel")"},
      {"tab\there", "\"explorer\" \"tab\there\""},
      {"", R"("explorer" "")"},
      {R"(C:\dir with space\)", R"("explorer" "C:\dir with space\\")"},
      {R"(C:\no_space\)", R"("explorer" C:\no_space\)"},
      {R"(say "hi")", R"("explorer" "say \"hi\"")"},
      {R"(a"b)", R"("explorer" a\"b)"},
      {R"(x\"y)", R"("explorer" x\\\"y)"},
      {R"(two\\"q p)", R"("explorer" "two\\\\\"q p")"},
      {R"(\\server\share\logs)", R"("explorer" \\server\share\logs)"},
      {R"(ends in two \\)", R"("explorer" "ends in two \\\\")"},
      {"\"", R"("explorer" \")"},
      {"  ", R"("explorer" "  ")"},
      {"C:\\Users\\Zoë\\日志", "\"explorer\" C:\\Users\\Zoë\\日志"},
  };
  for (const Case& c : cases) {
    const std::string line = windows_command_line("explorer", c.argument);
    EXPECT_EQ(line, c.line) << "argument: " << c.argument;
    const auto argv = parse_windows_command_line(line);
    ASSERT_EQ(argv.size(), 2u) << line;
    EXPECT_EQ(argv[0], "explorer");
    EXPECT_EQ(argv[1], c.argument) << line;
  }
}

// The parser itself must follow the Windows rules, or the round trip proves nothing.
TEST(WindowsCommandLine, ParserFollowsTheWindowsRules) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {R"("C:\Program Files\p.exe" a b)", {R"(C:\Program Files\p.exe)", "a", "b"}},
      {R"(p "a b" c)", {"p", "a b", "c"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
      {R"(p a\b)", {"p", R"(a\b)"}},
      {R"(p "")", {"p", ""}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {"p   \t x", {"p", "x"}},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(parse_windows_command_line(line), expected) << line;
  }
}

} // namespace
} // namespace tovanel::shell::win32
