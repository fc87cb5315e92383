#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/common/json.hpp"

namespace {

using tovanel::Json;
using tovanel::kMaxJsonDepth;
using tovanel::parse_json;

std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "1") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += open;
  }
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) {
    text += close;
  }
  return text;
}

TEST(ParseJson, KeepsMembersInTheOrderWritten) {
  const auto parsed = parse_json(R"({"zeta":1,"alpha":{"y":[1,"b",null],"x":true},"mid":-2.5})");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed.value().dump(), R"({"zeta":1,"alpha":{"y":[1,"b",null],"x":true},"mid":-2.5})");
}

TEST(ParseJson, RepeatedNameKeepsItsPlaceAndTakesTheLastValue) {
  const auto parsed = parse_json(R"({"b":1,"a":2,"b":{"c":3},"d":[]})");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed.value().dump(), R"({"b":{"c":3},"a":2,"d":[]})");
}

TEST(ParseJson, ScalarsAtTheTop) {
  const std::pair<std::string, Json> cases[] = {
      {"null", nullptr}, {"true", true},
      {"-7", -7},        {"18446744073709551615", 18446744073709551615ULL},
      {"0.5", 0.5},      {"\"t\\u00e9\"", "t\xC3\xA9"},
  };
  for (const auto& [text, value] : cases) {
    const auto parsed = parse_json(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(parsed.value(), value) << text;
  }
}

TEST(ParseJson, NestingUpToTheBoundIsRead) {
  // An empty object or array at the bottom is itself a level.
  for (const auto& text : {nested(kMaxJsonDepth), nested(kMaxJsonDepth - 1, "{\"k\":", "}", "{}"),
                           nested(kMaxJsonDepth - 1, "[", "]", "{}")}) {
    const auto parsed = parse_json(text);
    EXPECT_TRUE(parsed) << text.substr(0, 20) << ": " << parsed.error();
  }
}

TEST(ParseJson, DeeperNestingIsRefusedWithoutBuildingIt) {
  const std::string too_deep = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  const std::string cases[] = {
      nested(kMaxJsonDepth + 1),
      nested(kMaxJsonDepth, "{\"a\":", "}", "[]"),
      nested(kMaxJsonDepth, "[", "]", "{}"),
      std::string(100000, '['), // unterminated: the bound is met before the end
      nested(200000, "{\"k\":", "}"),
      "{\"body\":{\"type\":\"Json\",\"payload\":" + nested(200000) + "}}",
  };
  for (const auto& text : cases) {
    const auto parsed = parse_json(text);
    ASSERT_FALSE(parsed) << text.substr(0, 40);
    EXPECT_EQ(parsed.error(), too_deep) << text.substr(0, 40);
  }
}

TEST(ParseJson, SyntaxErrorsGiveTheParsersDescription) {
  const std::string cases[] = {"", "{", "[1,]", "{\"a\" 1}", "nul", "[1] 2", "\"\xFF\""};
  for (const auto& text : cases) {
    const auto parsed = parse_json(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_TRUE(parsed.error().starts_with("parse error at line 1, column ")) << parsed.error();
  }
}

// A hostile object with many members must not take quadratic time: 200 000
// members would take minutes with a scan per member.
TEST(ParseJson, ManyMembersAreReadInLinearTime) {
  std::string text = "{";
  for (int i = 0; i < 200000; ++i) {
    text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  text += ",\"k7\":\"again\"}";
  const auto parsed = parse_json(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& members = parsed.value().get_ref<const Json::object_t&>();
  ASSERT_EQ(members.size(), 200000u);
  EXPECT_EQ(members.front().first, "k0");
  EXPECT_EQ(members.back().first, "k199999");
  EXPECT_EQ(members.begin()[7].first, "k7");
  EXPECT_EQ(members.begin()[7].second, "again");
}

} // namespace
