#include "host/http/http_facility.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>

#include <gtest/gtest.h>
#include <zlib.h>

#include "host/common/json.hpp"
#include "host/config/host_config.hpp"
#include "host/http/received_bytes.hpp"
#include "host/http/response_record.hpp"
#include "host/http/tests/loopback_server.hpp"
#include "host/http/tests/test_platform.hpp"
#include "host/http/tests/test_socket.hpp"
#include "host/http/transfer.hpp"

namespace tovanel::http {
namespace {

using commands::Reply;
using json = tovanel::Json;
using testing::Answer;
using testing::http_answer;
using testing::LoopbackServer;
using namespace std::chrono_literals;

// The console's own allowlist.
config::HttpAllowlist console_allowlist() {
  auto config = config::build_host_config(
      config::console_config_texts(), config::Platform::Linux,
      [](std::string_view) -> std::optional<std::string> { return "/tmp"; });
  EXPECT_TRUE(config) << config.error();
  return config.value().http_allowlist;
}

class HttpFacilityTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Requests must reach the loopback server directly, whatever the machine sets.
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTPS_PROXY",
                             "ALL_PROXY", "NO_PROXY"}) {
      testing::unset_environment(name);
    }
    facility = std::make_unique<HttpFacility>(console_allowlist(), "TovanelAgent/4.1.3");
  }

  // Calls the facility and waits for its one answer.
  Reply call(const json& message, std::chrono::seconds wait = 20s) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto answer = promise->get_future();
    facility->handle(message.at("cmd").get<std::string>(), message,
                     [promise](Reply r) { promise->set_value(std::move(r)); });
    if (answer.wait_for(wait) != std::future_status::ready) {
      ADD_FAILURE() << "no answer to " << message.dump();
      return Reply::failure("no answer");
    }
    return answer.get();
  }

  std::uint32_t client(json options = nullptr) {
    json message = {{"cmd", "createClient"}};
    if (!options.is_null()) {
      message["options"] = options;
    }
    const Reply r = call(message);
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value.get<std::uint32_t>();
  }

  Reply request(std::uint32_t handle, json options) {
    return call({{"cmd", "httpRequest"}, {"client", handle}, {"options", std::move(options)}});
  }

  Reply get(const std::string& url, int response_type = 2, json extra = json::object()) {
    json options = {{"method", "GET"}, {"url", url}, {"responseType", response_type}};
    options.update(extra);
    return request(client(), options);
  }

  std::unique_ptr<HttpFacility> facility;
};

// An error status is an answer like any other.
TEST_F(HttpFacilityTest, ErrorStatusIsASuccessReplyWithTheBodyText) {
  const std::string body = R"({"code":3,"message":"not found"})";
  LoopbackServer server([&](const auto&) {
    return http_answer(404, body, {{"Content-Type", "application/json"}});
  });
  const Reply r = get(server.url("/api/dashboard"));
  ASSERT_TRUE(r.ok) << r.value.dump();
  EXPECT_EQ(r.value["status"], 404);
  EXPECT_EQ(r.value["data"], body);
  EXPECT_EQ(r.value["url"], server.url("/api/dashboard"));
  EXPECT_EQ(r.value["headers"]["content-type"], "application/json");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/api/dashboard");
}

TEST_F(HttpFacilityTest, NothingListeningIsAnIoError) {
  const auto port = std::to_string(testing::closed_port());
  // By address, and by name (both address families tried; admitted as it ends in "/").
  for (const std::string& url :
       {"http://127.0.0.1:" + port + "/api/actions/login", "http://localhost:" + port + "/"}) {
    const Reply r = get(url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.value, "Network Error: " + testing::io_error(testing::SocketFailure::Refused))
        << url;
  }
}

// Refused addresses are answered at once, before any worker or socket is involved.
TEST_F(HttpFacilityTest, AddressOffTheAllowlistIsRefusedWithoutTraffic) {
  const std::uint32_t handle = client();
  const std::pair<std::string, std::string> cases[] = {
      {"http://agent-pc:9000/api/actions/login", "http://agent-pc:9000/api/actions/login"},
      {"http://localhost:9001/api/actions/login", "http://localhost:9001/api/actions/login"},
      {"https://localhost:9000/api", "https://localhost:9000/api"},
      {"http://localhost:80/api", "http://localhost/api"},
      {"http://LOCALHOST:9001/a/../b", "http://localhost:9001/b"},
  };
  for (const auto& [url, canonical] : cases) {
    std::optional<Reply> answer;
    facility->handle("httpRequest",
                     {{"cmd", "httpRequest"},
                      {"client", handle},
                      {"options", {{"method", "GET"}, {"url", url}}}},
                     [&](Reply r) { answer = std::move(r); });
    ASSERT_TRUE(answer) << url << " was not refused on the spot";
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, "url not allowed on the configured scope: " + canonical);
  }
}

TEST_F(HttpFacilityTest, DroppedOrUnknownClient) {
  LoopbackServer server([](const auto&) { return http_answer(200, "ok"); });
  const std::uint32_t handle = client();
  const json options = {{"method", "GET"}, {"url", server.url("/x")}, {"responseType", 2}};
  ASSERT_TRUE(request(handle, options).ok);

  const Reply dropped = call({{"cmd", "dropClient"}, {"client", handle}});
  EXPECT_TRUE(dropped.ok);
  EXPECT_TRUE(dropped.value.is_null());
  const Reply again = request(handle, options);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value, "http client dropped or not initialized");
  EXPECT_EQ(request(handle + 1, options).value, "http client dropped or not initialized");
  // Dropping a handle that is not there is no error.
  EXPECT_TRUE(call({{"cmd", "dropClient"}, {"client", handle}}).ok);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpFacilityTest, ClientsGetDistinctHandles) {
  std::set<std::uint32_t> handles;
  for (int i = 0; i < 20; ++i) {
    handles.insert(client());
  }
  EXPECT_EQ(handles.size(), 20u);
}

TEST_F(HttpFacilityTest, MessageErrors) {
  const std::pair<json, std::string> cases[] = {
      {{{"cmd", "httpRequest"}, {"options", {{"method", "GET"}}}}, "missing field `client`"},
      {{{"cmd", "httpRequest"}, {"client", 1}}, "missing field `options`"},
      {{{"cmd", "httpRequest"}, {"client", -1}, {"options", json::object()}},
       "`client`: invalid type: integer `-1`, expected an unsigned 32-bit integer"},
      {{{"cmd", "dropClient"}, {"client", "1"}},
       "`client`: invalid type: string \"1\", expected an unsigned 32-bit integer"},
      {{{"cmd", "createClient"}, {"options", {{"maxRedirections", -2}}}},
       "`maxRedirections`: invalid type: integer `-2`, expected a count from 0 to 1000"},
      {{{"cmd", "createClient"}, {"options", {{"connectTimeout", 0}}}},
       "`connectTimeout`: invalid value: `0`, expected a positive number of seconds"},
      // Decoding comes before the client lookup, the allowlist before it too.
      {{{"cmd", "httpRequest"},
        {"client", 1},
        {"options",
         {{"method", "GET"}, {"url", "http://localhost:9000/"}, {"headers", {{"a b", "c"}}}}}},
       "invalid header `a b` `c`"},
  };
  for (const auto& [message, text] : cases) {
    const Reply r = call(message);
    EXPECT_FALSE(r.ok) << message.dump();
    EXPECT_EQ(r.value, text) << message.dump();
  }
}

// The Agent request helper's own request: a JSON body {} with its content type.
TEST_F(HttpFacilityTest, JsonBodyGoesOutExactlyAsTheServiceExpects) {
  LoopbackServer server([](const auto&) { return http_answer(200, "{}"); });
  for (const std::string method : {"POST", "GET"}) {
    const Reply r = request(client(), {{"method", method},
                                       {"url", server.url("/api/actions/newConfig")},
                                       {"headers", {{"Content-Type", "application/json"}}},
                                       {"body", {{"type", "Json"}, {"payload", json::object()}}},
                                       {"responseType", 2}});
    ASSERT_TRUE(r.ok) << r.value.dump();
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.method, method);
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.values("content-type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(sent.values("content-length"), std::vector<std::string>{"2"});
    EXPECT_EQ(sent.values("connection"), std::vector<std::string>{"close"});
    EXPECT_EQ(sent.values("accept-encoding"), std::vector<std::string>{"gzip, deflate"});
    EXPECT_EQ(sent.values("accept"), std::vector<std::string>{"*/*"});
    EXPECT_EQ(sent.values("user-agent"), std::vector<std::string>{"TovanelAgent/4.1.3"});
    EXPECT_TRUE(sent.values("expect").empty());
    // Header names go out in lower case.
    for (const auto& [name, value] : sent.headers) {
      if (name != "Host") { // written by the transfer library itself
        EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
      }
    }
  }
}

TEST_F(HttpFacilityTest, BodiesWithoutContentTypeHeader) {
  LoopbackServer server([](const auto&) { return http_answer(204, ""); });
  struct Case {
    json body;
    std::string sent;
    std::vector<std::string> content_type;
  };
  const Case cases[] = {
      {{{"type", "Json"}, {"payload", {{"a", 1}}}},
       R"({"a":1})",
       {"application/json; charset=utf-8"}},
      {{{"type", "Text"}, {"payload", "plain"}}, "plain", {}},
      {{{"type", "Bytes"}, {"payload", {0, 1, 255}}}, std::string("\0\1\xFF", 3), {}},
      {{{"type", "Form"}, {"payload", {{"name", "a b&c"}}}},
       "name=a+b%26c",
       {"application/x-www-form-urlencoded"}},
  };
  for (const auto& c : cases) {
    const Reply r = request(
        client(),
        {{"method", "put"}, {"url", server.url("/x")}, {"body", c.body}, {"responseType", 2}});
    ASSERT_TRUE(r.ok) << r.value.dump();
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body, c.sent) << c.body.dump();
    EXPECT_EQ(sent.values("content-type"), c.content_type) << c.body.dump();
    EXPECT_EQ(sent.values("content-length"),
              std::vector<std::string>{std::to_string(c.sent.size())});
  }
}

TEST_F(HttpFacilityTest, QueryIsAppendedAndGivenHeadersAreSent) {
  LoopbackServer server([](const auto&) { return http_answer(200, "ok"); });
  const Reply r = get(
      server.url("/api/x?k=1#frag"), 2,
      {{"query", {{"a", "two words"}, {"b", "&="}}},
       {"headers", {{"X-Store", "12"}, {"Connection", "keep-alive"}, {"Accept", "text/plain"}}}});
  ASSERT_TRUE(r.ok) << r.value.dump();
  const auto sent = server.requests().back();
  EXPECT_EQ(sent.target, "/api/x?k=1&a=two+words&b=%26%3D");
  EXPECT_EQ(sent.values("x-store"), std::vector<std::string>{"12"});
  EXPECT_EQ(sent.values("connection"), std::vector<std::string>{"close"});
  EXPECT_EQ(sent.values("accept"), std::vector<std::string>{"text/plain"});
  EXPECT_EQ(r.value["url"], server.url("/api/x?k=1&a=two+words&b=%26%3D#frag"));
}

// The options as the page writes them, read the way the command channel reads
// them: member order is the page's, and the host frames the body itself.
TEST_F(HttpFacilityTest, WhatThePageGivesGoesOutInItsOrder) {
  LoopbackServer server([](const auto&) { return http_answer(204, ""); });
  struct Case {
    std::string name;
    std::string options; // members besides method and url
    std::string target;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // expected, in this order
  };
  const Case cases[] = {
      {"query pairs",
       R"("query":{"zeta":"1","alpha":"2","mid":"3"})",
       "/x?zeta=1&alpha=2&mid=3",
       "",
       {}},
      {"json body",
       R"("body":{"type":"Json","payload":{"zeta":1,"alpha":{"y":true,"x":null}}})",
       "/x",
       R"({"zeta":1,"alpha":{"y":true,"x":null}})",
       {{"content-length", "38"}}},
      {"form fields",
       R"("body":{"type":"Form","payload":{"zeta":"1","alpha":"2"}})",
       "/x",
       "zeta=1&alpha=2",
       {{"content-length", "14"}}},
      {"header order, and the later of two spellings wins",
       R"("headers":{"X-Zeta":"1","x-store":"first","X-Alpha":"2","X-Store":"second"})",
       "/x",
       "",
       {{"x-zeta", "1"}, {"x-store", "second"}, {"x-alpha", "2"}}},
      {"a blank header value is sent",
       R"("headers":{"X-Blank":"   ","X-Empty":""})",
       "/x",
       "",
       {{"x-blank", ""}, {"x-empty", ""}}},
      {"a given transfer-encoding is dropped",
       R"("headers":{"Transfer-Encoding":"chunked"},"body":{"type":"Text","payload":"hello"})",
       "/x",
       "hello",
       {{"content-length", "5"}}},
  };
  for (const auto& c : cases) {
    auto options = parse_json(R"({"method":"POST","responseType":2,"url":")" + server.url("/x") +
                              R"(",)" + c.options + "}");
    ASSERT_TRUE(options) << c.name << ": " << options.error();
    const Reply r = request(client(), options.value());
    ASSERT_TRUE(r.ok) << c.name << ": " << r.value.dump();
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.target, c.target) << c.name;
    EXPECT_EQ(sent.body, c.body) << c.name;
    EXPECT_TRUE(sent.values("transfer-encoding").empty()) << c.name;
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& header : sent.headers) {
      if (header.first.starts_with("x-") || header.first == "content-length") {
        named.push_back(header);
      }
    }
    EXPECT_EQ(named, c.headers) << c.name;
  }
}

// Without a body nothing announces one: no content-length, not even 0.
TEST_F(HttpFacilityTest, RequestWithoutBodySendsNoLength) {
  LoopbackServer server([](const auto&) { return http_answer(204, ""); });
  for (const std::string method : {"POST", "PUT", "DELETE", "PATCH", "GET"}) {
    const Reply r =
        request(client(), {{"method", method}, {"url", server.url("/x")}, {"responseType", 2}});
    ASSERT_TRUE(r.ok) << method << ": " << r.value.dump();
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.method, method);
    EXPECT_TRUE(sent.values("content-length").empty()) << method;
    EXPECT_TRUE(sent.values("transfer-encoding").empty()) << method;
  }
}

TEST_F(HttpFacilityTest, RepeatedHeadersKeepTheLastValueAndAllRawValues) {
  LoopbackServer server([](const auto&) {
    return http_answer(200, "ok", {{"Set-Cookie", "a=1"}, {"X-Other", "x"}, {"Set-Cookie", "b=2"}});
  });
  const Reply r = get(server.url("/"));
  ASSERT_TRUE(r.ok) << r.value.dump();
  EXPECT_EQ(r.value["headers"]["set-cookie"], "b=2");
  EXPECT_EQ(r.value["rawHeaders"]["set-cookie"], json({"a=1", "b=2"}));
  EXPECT_EQ(r.value["rawHeaders"]["x-other"], json({"x"}));
  EXPECT_EQ(r.value["headers"]["connection"], "close");
  // Names in the order the server first sent them.
  std::vector<std::string> names;
  for (const auto& [name, value] : r.value["headers"].items()) {
    names.push_back(name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"set-cookie", "x-other", "content-length", "connection"}));
}

TEST_F(HttpFacilityTest, ResponseTypes) {
  LoopbackServer server([](const testing::ReceivedRequest& req) {
    if (req.target == "/json") {
      return http_answer(200, R"({"syncStatus":"Idle","n":[1,2]})");
    }
    if (req.target == "/latin1") {
      return http_answer(200, "caf\xE9");
    }
    if (req.target == "/ordered") {
      return http_answer(200, R"({"zeta":1,"alpha":{"y":2,"x":3}})");
    }
    if (req.target == "/deep") {
      return http_answer(200, std::string(100000, '['));
    }
    return http_answer(200, "not json");
  });
  EXPECT_EQ(get(server.url("/json"), 1).value["data"],
            json({{"syncStatus", "Idle"}, {"n", {1, 2}}}));
  // Objects keep the server's member order.
  EXPECT_EQ(get(server.url("/ordered"), 1).value["data"].dump(),
            R"({"zeta":1,"alpha":{"y":2,"x":3}})");
  const Reply deep = get(server.url("/deep"), 1);
  ASSERT_FALSE(deep.ok);
  EXPECT_EQ(deep.value, "Network Error: nesting deeper than 256 levels");
  EXPECT_EQ(get(server.url("/latin1"), 3).value["data"], json({99, 97, 102, 0xE9}));
  EXPECT_EQ(get(server.url("/latin1"), 2).value["data"], "caf\xEF\xBF\xBD");
  const Reply bad = get(server.url("/text"), 1);
  ASSERT_FALSE(bad.ok);
  EXPECT_TRUE(bad.value.get<std::string>().starts_with("Network Error: parse error")) << bad.value;
}

std::string compress(const std::string& text, int window_bits, int level = Z_BEST_COMPRESSION) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(HttpFacilityTest, GzipAndDeflateBodiesAreDecoded) {
  const std::string text(2000, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"gzip", compress(text, 15 + 16)}, // gzip wrapper
      {"deflate", compress(text, 15)},   // zlib wrapper
  };
  for (const auto& [encoding, bytes] : cases) {
    LoopbackServer server([&](const auto&) {
      return http_answer(200, bytes, {{"Content-Encoding", encoding}});
    });
    const Reply r = get(server.url("/"));
    ASSERT_TRUE(r.ok) << encoding << ": " << r.value.dump();
    EXPECT_EQ(r.value["data"], text) << encoding;
  }
}

// A small gzip answer can expand a thousandfold; what is kept is capped.
TEST_F(HttpFacilityTest, DecodedBodyIsCappedAtItsLimit) {
  const std::pair<std::size_t, bool> cases[] = {{kMaxResponseBody, true},
                                                {kMaxResponseBody + 1, false}};
  for (const auto& [size, fits] : cases) {
    const std::string packed = compress(std::string(size, 'a'), 15 + 16, Z_BEST_SPEED);
    ASSERT_LT(packed.size(), 1u << 20);
    LoopbackServer server([&](const auto&) {
      return http_answer(200, packed, {{"Content-Encoding", "gzip"}});
    });
    const Reply r = get(server.url("/"), 2);
    if (fits) {
      ASSERT_TRUE(r.ok) << r.value.dump().substr(0, 200);
      EXPECT_EQ(r.value["data"].get_ref<const std::string&>().size(), size);
    } else {
      ASSERT_FALSE(r.ok);
      EXPECT_EQ(r.value, "Network Error: the response body is larger than 16 MiB");
    }
  }
}

// What a reply costs is bounded, not only the body: escaping can make a
// small body's script sevenfold, and each byte of a byte answer is a value.
TEST_F(HttpFacilityTest, ReplyCostIsBoundedBeforeItIsBuilt) {
  const std::string script = "Network Error: the response is too large for the page: its reply "
                             "would take more than 32 MiB of script text";
  const std::string values = "Network Error: the response is too large for the page: its body "
                             "holds more than 1048576 values";
  std::string many_numbers = "[";
  for (std::size_t i = 0; i <= kMaxReplyValues; ++i) {
    many_numbers += i == 0 ? "0" : ",0";
  }
  many_numbers += "]";
  struct Case {
    const char* name;
    std::string body; // sent gzip-encoded
    int response_type;
    std::string error; // empty: answered
  };
  const std::vector<Case> cases = {
      {"control bytes as text", std::string(5u << 20, '\x01'), 2, script},
      {"invalid UTF-8 as text", std::string(5u << 20, '\xff'), 2, script},
      {"plain text at the body cap", std::string(kMaxResponseBody, 'a'), 2, ""},
      {"bytes, one value each", std::string(kMaxReplyValues + 1, 'a'), 3, values},
      {"bytes at the value bound", std::string(kMaxReplyValues, 'a'), 3, ""},
      {"JSON array of many values", many_numbers, 1, values},
  };
  for (const Case& c : cases) {
    const std::string packed = compress(c.body, 15 + 16, Z_BEST_SPEED);
    LoopbackServer server([&](const auto&) {
      return http_answer(200, packed, {{"Content-Encoding", "gzip"}});
    });
    const Reply r = get(server.url("/"), c.response_type);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok) << c.name << ": " << r.value.dump().substr(0, 200);
    } else {
      EXPECT_FALSE(r.ok) << c.name;
      EXPECT_EQ(r.value, c.error) << c.name;
    }
  }
}

// Only the codings the request offers are decoded, on every platform.
TEST_F(HttpFacilityTest, ContentCodingNotOfferedIsRefused) {
  const std::string packed = compress("ok", 15 + 16);
  const std::pair<std::string, std::string> cases[] = {
      {"br", "br"},   {"zstd", "zstd"},         {"gzip, br", "br"},
      {"BR", "br"},   {"compress", "compress"}, {"identity", ""},
      {"x-gzip", ""},
  };
  for (const auto& [coding, refused] : cases) {
    LoopbackServer server([&](const auto&) {
      return http_answer(200, coding.find("gzip") != std::string::npos ? packed : "ok",
                         {{"Content-Encoding", coding}});
    });
    const Reply r = get(server.url("/"));
    if (refused.empty()) {
      ASSERT_TRUE(r.ok) << coding << ": " << r.value.dump();
      EXPECT_EQ(r.value["data"], "ok");
    } else {
      EXPECT_FALSE(r.ok) << coding;
      EXPECT_EQ(r.value, "Network Error: the response uses the content coding `" + refused +
                             "`, which the request did not offer (gzip, deflate)")
          << coding;
    }
  }
}

TEST_F(HttpFacilityTest, ResponseHeadersAreBoundedByTheHost) {
  const auto lines = [](std::size_t count, std::size_t value_size) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (std::size_t i = 0; i < count; ++i) {
      headers.emplace_back("x-h" + std::to_string(i), std::string(value_size, 'v'));
    }
    return headers;
  };
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error; // empty: answered
  };
  const Case cases[] = {
      {lines(200, 10), ""},
      {lines(300, 10), "Network Error: the response has more than 256 header lines"},
      {lines(100, 1000), "Network Error: the response headers are larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const auto&) { return http_answer(200, "ok", c.headers); });
    const Reply r = get(server.url("/"));
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok) << r.value.dump().substr(0, 200);
      EXPECT_EQ(r.value["headers"].size(), c.headers.size() + 2); // with length and connection
    } else {
      EXPECT_FALSE(r.ok) << c.headers.size();
      EXPECT_EQ(r.value, c.error);
    }
  }
}

Answer redirect_to(const std::string& location, int status = 302) {
  return http_answer(status, "", {{"Location", location}});
}

TEST_F(HttpFacilityTest, RedirectsAreFollowedUpToTheLimit) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers.
  LoopbackServer server([](const testing::ReceivedRequest& req) {
    const int n = std::stoi(req.target.substr(5));
    return n == 0 ? http_answer(200, "arrived") : redirect_to("/hop/" + std::to_string(n - 1));
  });
  const Reply five = get(server.url("/hop/5"));
  ASSERT_TRUE(five.ok) << five.value.dump();
  EXPECT_EQ(five.value["data"], "arrived");
  EXPECT_EQ(five.value["url"], server.url("/hop/5"));

  const Reply six = get(server.url("/hop/6"));
  EXPECT_FALSE(six.ok);
  EXPECT_EQ(six.value, "Network Error: Too many redirections");

  // A client that follows none gets the redirect itself.
  const Reply none =
      request(client({{"maxRedirections", 0}}),
              {{"method", "GET"}, {"url", server.url("/hop/1")}, {"responseType", 2}});
  ASSERT_TRUE(none.ok) << none.value.dump();
  EXPECT_EQ(none.value["status"], 302);
  EXPECT_EQ(none.value["headers"]["location"], "/hop/0");
}

TEST_F(HttpFacilityTest, RedirectOffTheAllowlistIsNotFollowed) {
  // A query or fragment that ends in "/" does not make a target admissible.
  for (const std::string target :
       {"http://localhost:9001/elsewhere", "http://localhost:4455/secret#/",
        "http://localhost:4455/secret?/"}) {
    LoopbackServer server([&](const auto&) { return redirect_to(target); });
    const Reply r = get(server.url("/start"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "url not allowed on the configured scope: " + target);
    EXPECT_EQ(server.connections(), 1u);
  }
}

TEST_F(HttpFacilityTest, SeeOtherTurnsPostIntoGetWithoutBody) {
  LoopbackServer server([](const testing::ReceivedRequest& req) {
    return req.target == "/form" ? redirect_to("/done", 303) : http_answer(200, "done");
  });
  const Reply r = request(client(), {{"method", "POST"},
                                     {"url", server.url("/form")},
                                     {"body", {{"type", "Text"}, {"payload", "data"}}},
                                     {"responseType", 2}});
  ASSERT_TRUE(r.ok) << r.value.dump();
  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].method, "GET");
  EXPECT_EQ(sent[1].body, "");
  EXPECT_TRUE(sent[1].values("content-length").empty());
}

TEST_F(HttpFacilityTest, BrokenAnswersAreNetworkErrors) {
  const std::pair<Answer, std::string> cases[] = {
      {Answer("this is not http\r\n\r\n"), "Received HTTP/0.9 when not allowed"},
      {Answer("HTTP/1.1 2x0 Odd\r\ncontent-length: 0\r\n\r\n"),
       "Unsupported response code in HTTP response"},
      {Answer("HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"),
       "Illegal or missing hexadecimal sequence in chunked-encoding"},
      {Answer("HTTP/1.1 200 OK\r\ncontent-length: 100\r\n\r\nshort"),
       "transfer closed with 95 bytes remaining to read"},
      {Answer("", 0ms, "", true), testing::io_error(testing::SocketFailure::Reset)},
      {Answer("HTTP/1.1 200 OK\r\ncontent-length: 100\r\n\r\npart", 0ms, "", true),
       testing::io_error(testing::SocketFailure::Reset)},
  };
  for (const auto& [answer, description] : cases) {
    if (answer.reset && !testing::resets_arrive_as_resets()) {
      continue; // under Wine: see resets_arrive_as_resets
    }
    LoopbackServer server([&](const auto&) { return answer; });
    const Reply r = get(server.url("/"));
    EXPECT_FALSE(r.ok) << answer.bytes;
    EXPECT_EQ(r.value, "Network Error: " + description) << answer.bytes;
  }
}

// The read limit is per read: a slow but steady answer passes, a silent one fails.
TEST_F(HttpFacilityTest, ReadLimitCutsOffASilentServer) {
  LoopbackServer server([](const testing::ReceivedRequest& req) {
    if (req.target == "/silent") {
      return Answer{"HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nab", 20s, "cd"};
    }
    return Answer{"HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nab", 1500ms, "cd"};
  });
  const std::uint32_t quick = client({{"readTimeout", 3}});
  const auto start = std::chrono::steady_clock::now();
  const Reply silent = request(quick, {{"method", "GET"}, {"url", server.url("/silent")}});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(silent.ok);
  EXPECT_EQ(silent.value, "Network Error: operation timed out: no data received for 3 s");
  EXPECT_GE(took, 3s);
  EXPECT_LT(took, 10s);

  const Reply slow =
      request(quick, {{"method", "GET"}, {"url", server.url("/slow")}, {"responseType", 2}});
  ASSERT_TRUE(slow.ok) << slow.value.dump();
  EXPECT_EQ(slow.value["data"], "abcd");
}

// Whether the system tells a socket's received bytes. Wine does not answer
// SIO_TCP_INFO; there only body bytes, not header bytes, restart the read limit.
bool sockets_count_received_bytes() {
  testing::start_sockets();
  const testing::SocketOwner owned_listener(testing::stream_socket());
  const testing::SocketHandle listener = owned_listener.get();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size);
  const testing::SocketOwner owned_client(testing::stream_socket());
  const testing::SocketHandle client = owned_client.get();
  const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  const bool counts = connected && received_bytes(static_cast<curl_socket_t>(client)).has_value();
  return counts;
}

// Any byte is a read: an answer that keeps coming a byte at a time, however
// slowly its lines or decoded writes complete, is not cut off.
TEST_F(HttpFacilityTest, EveryReceivedByteCountsAsARead) {
  const std::string gzipped = compress("abcd", 15 + 16);
  Answer header_drip("HTTP/1.1 200 OK\r\ncontent-length: 2\r\n", 0ms, "x-slow: abcdef\r\n\r\nok");
  Answer body_drip("HTTP/1.1 200 OK\r\ncontent-encoding: gzip\r\ncontent-length: " +
                       std::to_string(gzipped.size()) + "\r\n\r\n",
                   0ms, gzipped);
  header_drip.drip = body_drip.drip = 250ms;
  struct Case {
    const char* name;
    Answer answer;
    std::string data;
  };
  std::vector<Case> cases = {{"gzip body a byte at a time", body_drip, "abcd"}};
  if (sockets_count_received_bytes()) {
    cases.push_back({"header line a byte at a time", header_drip, "ok"});
  }
  for (const auto& c : cases) {
    ASSERT_GT(c.answer.after_pause.size() * c.answer.drip, 4s) << c.name;
    LoopbackServer server([&](const auto&) { return c.answer; });
    const Reply r = request(client({{"readTimeout", 2}}),
                            {{"method", "GET"}, {"url", server.url("/")}, {"responseType", 2}});
    ASSERT_TRUE(r.ok) << c.name << ": " << r.value.dump();
    EXPECT_EQ(r.value["data"], c.data) << c.name;
  }
#ifndef _WIN32
  EXPECT_EQ(cases.size(), 2u) << "Linux reports every socket's received bytes";
#endif
}

TEST_F(HttpFacilityTest, RequestTimeoutLimitsTheWholeRequest) {
  LoopbackServer server([](const auto&) {
    return Answer{"HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nab", 20s, "cd"};
  });
  const auto start = std::chrono::steady_clock::now();
  const Reply r = get(server.url("/"), 2, {{"timeout", 0.5}});
  ASSERT_FALSE(r.ok);
  EXPECT_TRUE(r.value.get<std::string>().starts_with("Network Error: Operation timed out"))
      << r.value;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// Sends a request without waiting for its answer.
std::future<Reply> send(HttpFacility& facility, std::uint32_t handle, json options) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answer = promise->get_future();
  facility.handle("httpRequest",
                  {{"cmd", "httpRequest"}, {"client", handle}, {"options", std::move(options)}},
                  [promise](Reply r) { promise->set_value(std::move(r)); });
  return answer;
}

// Each request gets a worker and a connection of its own, and each gets its
// own answer: the server answers only once all of them are in, so with fewer
// workers than requests the first ones would wait out the server's patience
// and answer "alone".
TEST_F(HttpFacilityTest, ManyRequestsRunAtOnce) {
  constexpr std::size_t kCount = 24;
  std::mutex m;
  std::condition_variable all_in;
  std::size_t arrived = 0;
  LoopbackServer server([&](const testing::ReceivedRequest& req) {
    std::unique_lock lock(m);
    ++arrived;
    all_in.notify_all();
    const bool together = all_in.wait_for(lock, 10s, [&] { return arrived == kCount; });
    return http_answer(200, together ? req.target : "alone");
  });
  const std::uint32_t handle = client();
  std::vector<std::future<Reply>> answers;
  for (std::size_t i = 0; i < kCount; ++i) {
    answers.push_back(send(
        *facility, handle,
        {{"method", "GET"}, {"url", server.url("/n/" + std::to_string(i))}, {"responseType", 2}}));
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(answers[i].wait_for(30s), std::future_status::ready) << i;
    const Reply r = answers[i].get();
    ASSERT_TRUE(r.ok) << r.value.dump();
    EXPECT_EQ(r.value["data"], "/n/" + std::to_string(i));
  }
  EXPECT_EQ(server.connections(), kCount);
}

// `timeout` counts from the moment the call arrives, the wait for a worker
// included. One worker here, kept busy by a slow request.
TEST_F(HttpFacilityTest, TimeoutCountsFromArrival) {
  LoopbackServer server([](const testing::ReceivedRequest& req) {
    const auto pause = req.target == "/busy" ? 3s : 1s;
    return Answer{"", pause, http_answer(200, "late").bytes};
  });
  facility = std::make_unique<HttpFacility>(console_allowlist(), "TovanelAgent/4.1.3", 1);
  const std::uint32_t handle = client();
  auto busy = send(*facility, handle,
                   {{"method", "GET"}, {"url", server.url("/busy")}, {"responseType", 2}});

  // Still waiting when its time runs out: answered then, not when the worker frees.
  const auto start = std::chrono::steady_clock::now();
  auto queued =
      send(*facility, handle, {{"method", "GET"}, {"url", server.url("/q")}, {"timeout", 0.3}});
  ASSERT_EQ(queued.wait_for(2s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(queued.get().value,
            "Network Error: Operation timed out after 300 milliseconds waiting for a free worker");
  EXPECT_EQ(busy.wait_for(0s), std::future_status::timeout);

  // Gets the worker after about 3 s with under 1 s of its 3.5 s left; the
  // answer takes 1 s, so it times out, which a clock started by the worker
  // would not have done.
  auto late =
      send(*facility, handle, {{"method", "GET"}, {"url", server.url("/late")}, {"timeout", 3.5}});
  ASSERT_EQ(busy.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(busy.get().ok);
  ASSERT_EQ(late.wait_for(10s), std::future_status::ready);
  const Reply r = late.get();
  ASSERT_FALSE(r.ok) << r.value.dump();
  EXPECT_TRUE(r.value.get<std::string>().starts_with("Network Error: Operation timed out"))
      << r.value;
}

// The proxy variables apply to every host but the loopback ones, whatever
// the user's own no-proxy list says; that list still keeps other hosts off
// the proxy. 0.0.0.0 stands for the other hosts: the allowlist admits it as a
// dotted address, and were it ever reached directly, that would still be this
// machine (or a refusal), never the network. The proxy answers for itself and
// forwards nothing.
TEST_F(HttpFacilityTest, ProxyFromTheEnvironmentServesAllButLoopbackHosts) {
  LoopbackServer proxy([](const auto&) { return http_answer(200, "via proxy"); });
  LoopbackServer target([](const auto&) { return http_answer(200, "direct"); });
  const std::string port = std::to_string(target.port());
  const std::string closed = std::to_string(testing::closed_port());
  struct Case {
    const char* proxy_variable;
    std::vector<std::pair<const char*, std::string>> no_proxy; // variables set besides
    std::string url;
    bool via_proxy;
  };
  const Case cases[] = {
      {"http_proxy", {}, "http://localhost:" + port + "/", false},
      {"http_proxy", {}, "http://127.0.0.1:" + port + "/api/x", false},
      {"http_proxy", {}, "http://127.1.2.3:" + closed + "/api/x", false},
      {"http_proxy", {}, "http://[::1]:" + closed + "/", false},
      {"http_proxy", {}, "http://[::ffff:127.0.0.1]:" + closed + "/", false},
      {"all_proxy", {}, "http://localhost:" + port + "/", false},
      {"all_proxy", {}, "http://127.0.0.1:" + port + "/api/x", false},
      // A list of the user's own replaces no loopback host.
      {"http_proxy", {{"no_proxy", "agent-pc"}}, "http://127.0.0.1:" + port + "/api/x", false},
      {"http_proxy", {{"NO_PROXY", "10.0.0.0/8"}}, "http://localhost:" + port + "/", false},
      // Other hosts go to the proxy, unless the user's list keeps them off it.
      {"http_proxy", {}, "http://0.0.0.0:9/api/x", true},
      {"all_proxy", {}, "http://0.0.0.0:9/api/x", true},
      {"http_proxy", {{"no_proxy", "agent-pc"}}, "http://0.0.0.0:9/api/x", true},
      {"http_proxy", {{"no_proxy", "0.0.0.0"}}, "http://0.0.0.0:" + closed + "/api/x", false},
      {"http_proxy", {{"NO_PROXY", "0.0.0.0"}}, "http://0.0.0.0:" + closed + "/api/x", false},
      {"http_proxy", {{"no_proxy", "*"}}, "http://0.0.0.0:" + closed + "/api/x", false},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.proxy_variable) + " " + c.url;
    const std::size_t before = proxy.connections();
    testing::set_environment(c.proxy_variable, proxy.url(""));
    for (const auto& [variable, value] : c.no_proxy) {
      testing::set_environment(variable, value);
    }
    const Reply r = get(c.url);
    for (const char* variable : {c.proxy_variable, "no_proxy", "NO_PROXY"}) {
      testing::unset_environment(variable);
    }
    if (c.via_proxy) {
      EXPECT_TRUE(r.ok && r.value["data"] == "via proxy") << name << ": " << r.value.dump();
      ASSERT_EQ(proxy.requests().size(), before + 1) << name;
      EXPECT_EQ(proxy.requests().back().target, c.url) << name;
      continue;
    }
    EXPECT_EQ(proxy.connections(), before) << name << " reached the proxy";
    if (c.url.find(":" + port + "/") != std::string::npos) {
      EXPECT_TRUE(r.ok && r.value["data"] == "direct") << name << ": " << r.value.dump();
    } else {
      // Tried directly: nothing listens there (or the address is not this
      // machine's), which an address off the allowlist would not have shown.
      EXPECT_FALSE(r.ok) << name << ": " << r.value.dump();
      EXPECT_TRUE(!r.ok && r.value.get<std::string>().starts_with("Network Error: "))
          << name << ": " << r.value;
    }
  }
}

// Closing the console while requests run or wait: each still gets its one
// answer, and no worker outlives the facility.
TEST_F(HttpFacilityTest, ShutdownAnswersRunningAndQueuedRequests) {
  LoopbackServer server([](const auto&) { return Answer{"HTTP/1.1 200 OK\r\n", 20s, ""}; });
  facility = std::make_unique<HttpFacility>(console_allowlist(), "TovanelAgent/4.1.3", 2);
  const std::uint32_t handle = client();
  std::vector<std::future<Reply>> answers;
  for (int i = 0; i < 5; ++i) {
    auto promise = std::make_shared<std::promise<Reply>>();
    answers.push_back(promise->get_future());
    facility->handle("httpRequest",
                     {{"cmd", "httpRequest"},
                      {"client", handle},
                      {"options", {{"method", "GET"}, {"url", server.url("/")}}}},
                     [promise](Reply r) { promise->set_value(std::move(r)); });
  }
  // Let the first two reach the server.
  for (int i = 0; i < 100 && server.requests().size() < 2; ++i) {
    std::this_thread::sleep_for(20ms);
  }
  const auto start = std::chrono::steady_clock::now();
  facility.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  for (auto& a : answers) {
    ASSERT_EQ(a.wait_for(0s), std::future_status::ready);
    const Reply r = a.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "Network Error: the request was cancelled because the console is closing");
  }
}

} // namespace
} // namespace tovanel::http
