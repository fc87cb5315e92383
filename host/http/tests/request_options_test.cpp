/*
 * Checks the decoding of a JSON options object into typed request options, and the exact error
 * text when it fails. Most cases start from a minimal valid object and add or replace one member,
 * so that a failure points at that member. Body kinds and errors are tables run through one loop,
 * with the JSON of the case printed on a mismatch.
 */
#include "host/http/request_options.hpp"

#include <gtest/gtest.h>

#include "host/common/json.hpp"

namespace tovanel::http {
namespace {

using json = tovanel::Json;

// `update` overwrites members that are already there, so a case can replace `method` or `url` with
// a bad value as well as add new ones.
json base(json extra = json::object()) {
  json o = {{"method", "get"}, {"url", "http://localhost:9000/api/x"}};
  o.update(extra);
  return o;
}

TEST(RequestOptions, DecodesEveryMember) {
  auto r = decode_request_options(base({{"query", {{"a", "1"}}},
                                        {"headers", {{"X-Id", "7"}}},
                                        {"body", {{"type", "Text"}, {"payload", "hi"}}},
                                        {"timeout", 1.5},
                                        {"responseType", 2}}));
  ASSERT_TRUE(r) << r.error();
  const auto& o = r.value();
  // The input is lower-case `get`; decoding puts the method in upper case, and the header name
  // below in lower case.
  EXPECT_EQ(o.method, "GET");
  EXPECT_EQ(o.url, "http://localhost:9000/api/x");
  EXPECT_EQ(o.query, (std::vector<NameValue>{{"a", "1"}}));
  EXPECT_EQ(o.headers, (std::vector<HeaderField>{{"x-id", "7"}}));
  ASSERT_TRUE(o.body);
  EXPECT_EQ(o.body->bytes, "hi");
  // Text brings no content type of its own, which shows as an empty string.
  EXPECT_EQ(o.body->default_content_type, "");
  // The timeout is given in seconds and may be fractional: 1.5 becomes 1500 ms.
  EXPECT_EQ(o.timeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(o.response_type, ResponseType::Text);
}

// `body` and `timeout` are null here, while `headers` and `responseType` are left out, so both
// ways of omitting a member are covered.
TEST(RequestOptions, DefaultsWhenOptionalMembersAreAbsentOrNull) {
  auto r = decode_request_options(base({{"body", nullptr}, {"timeout", nullptr}}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(r.value().body);
  EXPECT_FALSE(r.value().timeout);
  EXPECT_EQ(r.value().response_type, ResponseType::Json);
  EXPECT_TRUE(r.value().headers.empty());
}

TEST(RequestOptions, HeaderNamesDifferingOnlyInCaseAreOneHeaderWithTheLaterValue) {
  // Members arrive in key order, so "Content-Type" comes before "content-type".
  auto r = decode_request_options(
      base({{"headers", {{"Content-Type", "text/plain"}, {"content-type", "application/json"}}}}));
  ASSERT_TRUE(r) << r.error();
  // One field is left, under the lower-case name, and `application/json` wins because it is
  // decoded last.
  EXPECT_EQ(r.value().headers, (std::vector<HeaderField>{{"content-type", "application/json"}}));
}

TEST(RequestOptions, BodyKinds) {
  struct Case {
    json body;
    std::string bytes;
    std::string content_type;
  };
  // JSON payloads are serialised without spaces. The Bytes case gives its length of 3 explicitly
  // because its first byte is NUL, where a plain literal would end. In the form, a space becomes
  // `+`, `&` becomes `%26`, and the two UTF-8 bytes of the accented letter are escaped one by one
  // as `%C3%A9`.
  const Case cases[] = {
      {{{"type", "Json"}, {"payload", json::object()}}, "{}", "application/json; charset=utf-8"},
      {{{"type", "Json"}, {"payload", {{"a", {1, "x"}}}}},
       R"({"a":[1,"x"]})",
       "application/json; charset=utf-8"},
      {{{"type", "Text"}, {"payload", "h\xC3\xA9"}}, "h\xC3\xA9", ""},
      {{{"type", "Bytes"}, {"payload", {0, 255, 10}}}, std::string("\0\xFF\n", 3), ""},
      {{{"type", "Form"}, {"payload", {{"a b", "c&d"}, {"e", "\xC3\xA9"}}}},
       "a+b=c%26d&e=%C3%A9",
       "application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    auto r = decode_request_options(base({{"body", c.body}}));
    ASSERT_TRUE(r) << c.body.dump() << ": " << r.error();
    EXPECT_EQ(r.value().body->bytes, c.bytes) << c.body.dump();
    EXPECT_EQ(r.value().body->default_content_type, c.content_type) << c.body.dump();
  }
}

TEST(RequestOptions, ErrorsCarryTheDecoderText) {
  struct Case {
    json options;
    std::string error;
  };
  // The first two cases are written without `base`, which would supply the very member they leave
  // out; the last is not an object at all. The others change one member each. Boundary values are
  // used where a range applies: 256 is one past the largest byte, and 4 one past the last response
  // type.
  const Case cases[] = {
      {{{"url", "http://localhost:9000/"}}, "missing field `method`"},
      {{{"method", "GET"}}, "missing field `url`"},
      {base({{"method", 5}}), "`method`: invalid type: integer `5`, expected a string"},
      {base({{"method", "GE T"}}), "invalid HTTP method `GE T`"},
      {base({{"url", "/api/x"}}), "relative URL without a base"},
      {base({{"headers", {{"X-Bad", "a\r\nInjected: 1"}}}}),
       "invalid header `X-Bad` `a\r\nInjected: 1`"},
      {base({{"headers", {{"Bad Name", "v"}}}}), "invalid header `Bad Name` `v`"},
      {base({{"headers", {{"X-N", 5}}}}),
       "`headers.X-N`: invalid type: integer `5`, expected a string"},
      {base({{"query", {"a"}}}), "`query`: invalid type: sequence, expected a map of strings"},
      {base({{"body", {{"type", "Form"}, {"payload", "a=b"}}}}), "http form must be an object"},
      {base({{"body", {{"type", "Form"}, {"payload", {1, 2}}}}}), "http form must be an object"},
      {base({{"body", {{"type", "Form"}, {"payload", {{"f", {{"file", "/etc/passwd"}}}}}}}}),
       "`payload.f`: invalid type: map, expected a string (file parts are not supported)"},
      {base({{"body", {{"type", "Xml"}, {"payload", "<a/>"}}}}),
       "`body`: unknown variant `Xml`, expected one of `Json`, `Text`, `Bytes`, `Form`"},
      {base({{"body", {{"type", "Json"}}}}), "`body`: missing field `payload`"},
      {base({{"body", {{"payload", "x"}}}}), "`body`: missing field `type`"},
      {base({{"body", {{"type", "Text"}, {"payload", 3}}}}),
       "`payload`: invalid type: integer `3`, expected a string"},
      {base({{"body", {{"type", "Bytes"}, {"payload", {1, 256}}}}}),
       "`payload`: invalid type: integer `256`, expected a byte from 0 to 255"},
      {base({{"timeout", -1}}), "`timeout`: invalid value: `-1`, expected a positive number of "
                                "seconds"},
      {base({{"timeout", "10"}}),
       "`timeout`: invalid type: string \"10\", expected a number of seconds"},
      {base({{"responseType", 4}}),
       "`responseType`: invalid value: integer `4`, expected 1 (JSON), 2 (text) or 3 (bytes)"},
      {json::array(), "`options`: invalid type: sequence, expected a map"},
  };
  for (const auto& c : cases) {
    auto r = decode_request_options(c.options);
    // The fatal check has to come first, since `error()` is read only for a result that failed.
    ASSERT_FALSE(r) << c.options.dump();
    EXPECT_EQ(r.error(), c.error) << c.options.dump();
  }
}

TEST(RequestOptions, HeaderValidity) {
  // Tab, space and bytes above 0x7F are allowed in a value, and so is an empty value; an empty
  // name is not.
  EXPECT_TRUE(valid_header("x-a", "tab\tand spaces and obs-text \xE9"));
  EXPECT_TRUE(valid_header("x-a", ""));
  EXPECT_FALSE(valid_header("", "v"));
  EXPECT_FALSE(valid_header("x:a", "v"));
  // The length of 4 keeps the NUL in the string. Without it the value would end at `nul` and hold
  // nothing to refuse.
  EXPECT_FALSE(valid_header("x-a", std::string("nul\0", 4)));
  EXPECT_FALSE(valid_header("x-a", "del\x7F"));
}

} // namespace
} // namespace tovanel::http
