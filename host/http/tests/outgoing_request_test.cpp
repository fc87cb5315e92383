/*
 * Checks how decoded request options become the request that is sent, and how a redirect changes
 * that request. The first tests build requests from a shared set of options and compare URL,
 * headers and body; the later ones start from a finished request and follow a redirect. Header
 * lists are compared as vectors, so the order of the fields is part of what is checked.
 */
#include "host/http/outgoing_request.hpp"

#include <gtest/gtest.h>

namespace tovanel::http {
namespace {

// The URL carries both a query and a fragment, and `query` adds a pair with a space, so each
// request built from these options exercises joining, encoding and fragment removal.
RequestOptions options(std::vector<HeaderField> headers, std::optional<RequestBody> body = {}) {
  RequestOptions o;
  o.method = "POST";
  o.url = "http://localhost:9000/api/x?k=1#part";
  o.query = {{"a", "b c"}};
  o.headers = std::move(headers);
  o.body = std::move(body);
  return o;
}

TEST(OutgoingRequest, CompletesTheHeaders) {
  auto r = build_outgoing_request(options({{"connection", "keep-alive"},
                                           {"accept-encoding", "br"},
                                           {"content-length", "99"},
                                           {"x-id", "7"}},
                                          RequestBody{"{}", "application/json; charset=utf-8"}),
                                  "TovanelAgent/4.1.3");
  // The extra pair joins the existing query with `&`, its space becomes `+`, and `#part` is gone.
  EXPECT_EQ(r.url, "http://localhost:9000/api/x?k=1&a=b+c");
  // `connection` and `accept-encoding` are overwritten in place, while the caller's length of 99
  // is dropped and the real one, 2 for `{}`, comes last.
  EXPECT_EQ(r.headers,
            (std::vector<HeaderField>{{"connection", "close"},
                                      {"accept-encoding", "gzip, deflate"},
                                      {"x-id", "7"},
                                      {"accept", "*/*"},
                                      {"user-agent", "TovanelAgent/4.1.3"},
                                      {"content-type", "application/json; charset=utf-8"},
                                      {"content-length", "2"}}));
  EXPECT_EQ(r.body, "{}");
}

TEST(OutgoingRequest, KeepsGivenAcceptUserAgentAndContentType) {
  auto r = build_outgoing_request(options({{"accept", "application/json"},
                                           {"user-agent", "probe"},
                                           {"content-type", "application/json"}},
                                          RequestBody{"{}", "application/json; charset=utf-8"}),
                                  "TovanelAgent/4.1.3");
  // Given fields keep their value and place, and the body's default content type does not replace
  // the caller's. The missing fields follow.
  EXPECT_EQ(r.headers, (std::vector<HeaderField>{{"accept", "application/json"},
                                                 {"user-agent", "probe"},
                                                 {"content-type", "application/json"},
                                                 {"connection", "close"},
                                                 {"accept-encoding", "gzip, deflate"},
                                                 {"content-length", "2"}}));
}

TEST(OutgoingRequest, WithoutBodyHasNoLengthOrType) {
  auto r = build_outgoing_request(options({}), "ua");
  EXPECT_FALSE(r.body);
  for (const auto& h : r.headers) {
    EXPECT_NE(h.name, "content-length");
    EXPECT_NE(h.name, "content-type");
  }
}

TEST(OutgoingRequest, RedirectRewritesMethodAndBody) {
  struct Case {
    long status;
    std::string method;
    std::string next_method;
    bool keeps_body;
  };
  // 301 and 302 turn only POST into GET; 303 turns PUT as well but leaves HEAD, and drops the body
  // in every case listed; 307 and 308 keep both method and body.
  const Case cases[] = {
      {301, "POST", "GET", false}, {302, "POST", "GET", false},  {303, "POST", "GET", false},
      {303, "PUT", "GET", false},  {303, "HEAD", "HEAD", false}, {301, "PUT", "PUT", true},
      {302, "GET", "GET", true},   {307, "POST", "POST", true},  {308, "PATCH", "PATCH", true},
  };
  for (const auto& c : cases) {
    OutgoingRequest before{c.method,
                           "http://localhost:9000/a",
                           {{"content-type", "application/json"}, {"content-length", "2"}},
                           "{}"};
    auto after = redirected_request(before, c.status, "http://localhost:9000/b#f");
    EXPECT_EQ(after.url, "http://localhost:9000/b");
    EXPECT_EQ(after.method, c.next_method) << c.status << " " << c.method;
    EXPECT_EQ(after.body.has_value(), c.keeps_body) << c.status << " " << c.method;
    // Both headers describe the body, so they stay or go with it: 2 or 0.
    EXPECT_EQ(after.headers.size(), c.keeps_body ? 2u : 0u) << c.status << " " << c.method;
  }
}

TEST(OutgoingRequest, CredentialsStayWithTheirOrigin) {
  OutgoingRequest before{"GET",
                         "http://localhost:9000/a",
                         {{"authorization", "Bearer t"}, {"cookie", "c=1"}, {"x-id", "7"}},
                         std::nullopt};
  auto same = redirected_request(before, 302, "http://localhost:9000/b");
  EXPECT_EQ(same.headers.size(), 3u);
  // Only the port differs, 9002 instead of 9000, and that is enough to make another origin:
  // `authorization` and `cookie` are dropped, `x-id` stays.
  auto other = redirected_request(before, 302, "http://localhost:9002/b");
  EXPECT_EQ(other.headers, (std::vector<HeaderField>{{"x-id", "7"}}));
}

TEST(OutgoingRequest, Origin) {
  EXPECT_EQ(url_origin("http://localhost:9000/a?b"), "http://localhost:9000");
  // With no path, the `?` has to end the origin.
  EXPECT_EQ(url_origin("http://h?q"), "http://h");
  EXPECT_EQ(url_origin("http://h"), "http://h");
}

} // namespace
} // namespace tovanel::http
