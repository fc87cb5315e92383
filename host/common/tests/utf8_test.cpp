#include <gtest/gtest.h>

#include "host/common/utf8.hpp"
#include "host/common/utf8_path.hpp"

namespace {

constexpr const char* kFFFD = "\xEF\xBF\xBD";

struct Utf8Case {
  std::string input, expected;
};

TEST(ReplaceInvalidUtf8, ReplacesEachMaximalInvalidSubpart) {
  const std::string r = kFFFD;
  const Utf8Case cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\x80z", "a" + r + "z"},           // lone continuation byte
      {"a\xE2\x82z", "a" + r + "z"},       // truncated: one replacement for the subpart
      {"\xE2\x82", r},                     // truncated at the end
      {"\xC0\x80", r + r},                 // overlong form
      {"\xED\xA0\x80", r + r + r},         // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r}, // beyond U+10FFFF
      {"\xFF", r},                         // never a lead byte
      {std::string("a\0b", 3), std::string("a\0b", 3)}, // NUL is valid text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tovanel::replace_invalid_utf8(c.input), c.expected) << c.input;
    EXPECT_EQ(tovanel::is_valid_utf8(c.input), c.input == c.expected) << c.input;
  }
}

TEST(PercentDecode, DecodesOnlyWellFormedEscapes) {
  const Utf8Case cases[] = {
      {"dashboard%2Fadmin", "dashboard/admin"},
      {"%2f%2F", "//"},
      {"%41%zz%4", "A%zz%4"}, // malformed escapes stay as written
      {"%%41", "%A"},
      {"%00", std::string(1, '\0')},
      {"%C3%A9", "\xC3\xA9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tovanel::percent_decode(c.input), c.expected) << c.input;
  }
}

// A folder named in UTF-8 (a Windows user name "Zoë", say) stays itself
// both ways; the system's code page would mangle it on Windows.
TEST(Utf8Path, KeepsNonAsciiNamesBothWays) {
  for (std::string_view text :
       {"C:/Users/Zo\xc3\xab/AppData", "/home/\xe5\xb1\xb1\xe7\x94\xb0/.local", "plain"}) {
    EXPECT_EQ(tovanel::path_utf8(tovanel::utf8_path(text)), text);
  }
#ifdef _WIN32
  EXPECT_EQ(tovanel::utf8_path("Zo\xc3\xab").wstring(), L"Zo\u00eb");
#endif
}

} // namespace
