/*
 * Checks what parse_command_message takes out of a page's JSON text and how it words a refusal.
 * The accepting tests look at the fields it lifts out and at `body`, which still holds the whole
 * object. The refusing test runs one table of texts against the errors they must give.
 */
#include "host/commands/command_message.hpp"

#include <gtest/gtest.h>

namespace tovanel::commands {
namespace {

// 4294967295 is the largest unsigned 32-bit value, so this is the upper edge; one more,
// 4294967296, is refused in the table below.
TEST(CommandMessage, ReadsCommandHandlesAndKeepsTheArguments) {
  auto m = parse_command_message(
      R"({"cmd":"open_directory","callback":0,"error":4294967295,"path":"C:\\logs"})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value().cmd, "open_directory");
  EXPECT_EQ(m.value().callback, 0u);
  EXPECT_EQ(m.value().error, 4294967295u);
  EXPECT_EQ(m.value().body.at("path"), "C:\\logs");
}

// What the page sends goes on in its order: the members of every object keep
// the order they were written in.
TEST(CommandMessage, KeepsMembersInPageOrder) {
  // Written without spaces because it is compared with the compact dump() character by character.
  // "z" stands before "a" in `query`, so an object type that sorts its members would fail here.
  const std::string text =
      R"({"cmd":"__facility","callback":1,"error":2,"module":"Http","message":)"
      R"({"cmd":"httpRequest","options":{"url":"u","method":"GET","query":{"z":"1","a":"2"}}}})";
  auto m = parse_command_message(text);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value().body.dump(), text);
}

TEST(CommandMessage, RefusesWhatIsNotACommandMessage) {
  // The expected texts are prefixes: some stop before the ", expected ..." part, and the parse
  // errors leave out the parser's own detail.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "invalid command message: parse error"},
      {"{\"cmd\":", "invalid command message: parse error"},
      {"[1,2]", "invalid command message: invalid type: sequence, expected a JSON object"},
      {"\"open_directory\"", "invalid command message: invalid type: string \"open_directory\""},
      {R"({"callback":1,"error":2})", "invalid command message: missing field `cmd`"},
      {R"({"cmd":7,"callback":1,"error":2})",
       "invalid command message: `cmd`: invalid type: integer `7`, expected a string"},
      {R"({"cmd":"x","error":2})", "invalid command message: missing field `callback`"},
      {R"({"cmd":"x","callback":1})", "invalid command message: missing field `error`"},
      {R"({"cmd":"x","callback":-1,"error":2})",
       "invalid command message: `callback`: invalid type: integer `-1`, expected an unsigned "
       "32-bit integer"},
      {R"({"cmd":"x","callback":1,"error":4294967296})",
       "invalid command message: `error`: invalid type: integer `4294967296`"},
      {R"({"cmd":"x","callback":1.5,"error":2})",
       "invalid command message: `callback`: invalid type: floating point `1.5`"},
      {R"({"cmd":"x","callback":"1","error":2})",
       "invalid command message: `callback`: invalid type: string \"1\""},
  };
  for (const auto& [text, expected] : cases) {
    auto m = parse_command_message(text);
    ASSERT_FALSE(m) << text;
    EXPECT_TRUE(m.error().starts_with(expected)) << text << "\n  gave: " << m.error();
    // nlohmann starts its exception texts with a bracketed id, which must not reach the page.
    EXPECT_EQ(m.error().find("[json.exception"), std::string::npos) << m.error();
  }
}

} // namespace
} // namespace tovanel::commands
