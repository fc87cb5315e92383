#include "standin/loader/resource_filter.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/common/json.hpp"
#include "standin/loader/base64.hpp"

namespace tovanel::standin {
namespace {

// The cases the driver's test reads too, so the two halves of the stand-in
// cannot match a request differently.
TEST(ResourceFilter, MatchesTheSharedCases) {
  std::ifstream file(TOVANEL_FILTER_CASES, std::ios::binary);
  ASSERT_TRUE(file) << TOVANEL_FILTER_CASES;
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  const auto parsed = parse_json(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& cases = parsed.value().at("cases");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    ResourceFilter filter{c.at("pattern").get<std::string>(), c.at("filterContext").get<int>(), {}};
    if (c.contains("filterSourceKinds")) {
      filter.source_kinds = c.at("filterSourceKinds").get<std::uint32_t>();
    }
    RequestSource source;
    if (c.contains("requestSource")) {
      source = {c.at("requestSource").at("kind").get<std::uint32_t>(),
                c.at("requestSource").at("isolated").get<bool>()};
    }
    EXPECT_EQ(any_filter_matches({filter}, c.at("uri").get<std::string>(),
                                 c.at("requestContext").get<int>(), source),
              c.at("matches").get<bool>())
        << c.dump();
  }
}

TEST(Base64, RoundTripsAndRejectsBrokenText) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "a", "ab", "abc", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  EXPECT_EQ(base64_encode("<p>hi</p>"), "PHA+aGk8L3A+");
  for (const char* broken : {"abc", "ab=c", "a===", "@@@@"}) {
    EXPECT_FALSE(base64_decode(broken)) << broken;
  }
}

} // namespace
} // namespace tovanel::standin
