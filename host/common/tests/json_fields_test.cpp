#include "host/common/json_fields.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tovanel {
namespace {

TEST(JsonFields, DescribesWrongTypesLikeAJsonDecoder) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {nullptr, "invalid type: null, expected a string"},
      {true, "invalid type: boolean `true`, expected a string"},
      {5, "invalid type: integer `5`, expected a string"},
      {-5, "invalid type: integer `-5`, expected a string"},
      {2.5, "invalid type: floating point `2.5`, expected a string"},
      {Json::array({1}), "invalid type: sequence, expected a string"},
      {Json::object(), "invalid type: map, expected a string"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(invalid_type(value, "a string"), expected);
  }
}

TEST(JsonFields, ReadsRequiredMembers) {
  struct Case {
    const char* object;
    std::string string_answer; // the value, or the error text
    std::string u32_answer;
  };
  const std::vector<Case> cases = {
      {R"({"f":"a"})", "a", "`f`: invalid type: string \"a\", expected an unsigned 32-bit integer"},
      {R"({"f":4294967295})", "`f`: invalid type: integer `4294967295`, expected a string",
       "4294967295"},
      {R"({"f":4294967296})", "`f`: invalid type: integer `4294967296`, expected a string",
       "`f`: invalid type: integer `4294967296`, expected an unsigned 32-bit integer"},
      {R"({"f":-1})", "`f`: invalid type: integer `-1`, expected a string",
       "`f`: invalid type: integer `-1`, expected an unsigned 32-bit integer"},
      {R"({"g":1})", "missing field `f`", "missing field `f`"},
      {R"([1])", "missing field `f`", "missing field `f`"},
  };
  for (const Case& c : cases) {
    const Json object = Json::parse(c.object);
    const auto text = string_field(object, "f");
    EXPECT_EQ(text ? text.value() : text.error(), c.string_answer) << c.object;
    const auto n = u32_field(object, "f");
    EXPECT_EQ(n ? std::to_string(n.value()) : n.error(), c.u32_answer) << c.object;
  }
}

} // namespace
} // namespace tovanel
