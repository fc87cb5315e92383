// The response's header lines, fed as libcurl hands them over; no socket.
#include "host/http/header_block.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovanel::http {
namespace {

struct Fed {
  HeaderStop stop = HeaderStop::None;
  std::size_t taken = 0; // lines taken, the stopping one included
  std::vector<HeaderField> fields;
  std::string refused_coding;
};

Fed feed(const std::vector<std::string>& lines) {
  HeaderBlock block;
  Fed fed;
  for (const std::string& line : lines) {
    ++fed.taken;
    fed.stop = block.take(line);
    if (fed.stop != HeaderStop::None) {
      break;
    }
  }
  fed.fields = block.fields();
  fed.refused_coding = block.refused_coding();
  return fed;
}

TEST(HeaderBlock, KeepsTheFinalBlocksFields) {
  const struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<HeaderField> fields;
  } cases[] = {
      {"names in lower case, values trimmed, order and repeats kept",
       {"HTTP/1.1 200 OK\r\n", "Content-Type:  text/plain \r\n", "Set-Cookie: a=1\r\n",
        "set-cookie: b=2\r\n", "\r\n"},
       {{"content-type", "text/plain"}, {"set-cookie", "a=1"}, {"set-cookie", "b=2"}}},
      {"interim answers are dropped",
       {"HTTP/1.1 100 Continue\r\n", "X-Interim: 1\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
        "X-Final: 2\r\n", "\r\n"},
       {{"x-final", "2"}}},
      {"a folded line joins its field with one space",
       {"HTTP/1.1 200 OK\r\n", "X-Long: first\r\n", " \t second  \r\n", "\tthird\r\n", "\r\n"},
       {{"x-long", "first second third"}}},
      {"a line without a colon, and a folded line before any field, are skipped",
       {"HTTP/1.1 200 OK\r\n", " stray\r\n", "no colon here\r\n", "X-A: 1\r\n", "\r\n"},
       {{"x-a", "1"}}},
      {"trailers after the body are not fields", // a chunked body's
       {"HTTP/1.1 200 OK\r\n", "X-A: 1\r\n", "\r\n", "X-Trailer: t\r\n", "\r\n"},
       {{"x-a", "1"}}},
      {"an empty value stays",
       {"HTTP/1.1 204 No Content\r\n", "X-Empty:\r\n", "\r\n"},
       {{"x-empty", ""}}},
  };
  for (const Case& c : cases) {
    const Fed fed = feed(c.lines);
    EXPECT_EQ(fed.stop, HeaderStop::None) << c.what;
    EXPECT_EQ(fed.fields, c.fields) << c.what;
  }
}

TEST(HeaderBlock, StopsOnACodingTheRequestDidNotOffer) {
  const struct Case {
    std::string encoding; // the final block's Content-Encoding
    std::string refused;  // "" when the block is accepted
  } cases[] = {
      {"gzip", ""},       {"x-gzip", ""},         {"Deflate", ""},
      {"identity", ""},   {"GZIP , deflate", ""}, {"br", "br"},
      {"gzip, BR", "br"}, {"zstd, gzip", "zstd"}, {"gzip,,", ""},
  };
  for (const Case& c : cases) {
    const Fed fed =
        feed({"HTTP/1.1 200 OK\r\n", "Content-Encoding: " + c.encoding + "\r\n", "\r\n"});
    EXPECT_EQ(fed.stop, c.refused.empty() ? HeaderStop::None : HeaderStop::CodingNotOffered)
        << c.encoding;
    EXPECT_EQ(fed.refused_coding, c.refused) << c.encoding;
    EXPECT_EQ(fed.taken, 3u) << c.encoding; // at the block's end, before any body
  }
  // An interim answer's coding decides nothing; only a final block's does.
  EXPECT_EQ(feed({"HTTP/1.1 103 Early Hints\r\n", "Content-Encoding: br\r\n", "\r\n",
                  "HTTP/1.1 200 OK\r\n", "\r\n"})
                .stop,
            HeaderStop::None);
}

TEST(HeaderBlock, EveryLineCountsAgainstTheBounds) {
  // The lines of interim answers and trailers count as much as the final block's.
  std::vector<std::string> many;
  for (std::size_t i = 0; i < kMaxResponseHeaderLines; ++i) {
    many.push_back(i % 2 == 0 ? "HTTP/1.1 100 Continue\r\n" : "\r\n");
  }
  EXPECT_EQ(feed(many).stop, HeaderStop::None);
  many.push_back("X-One-More: 1\r\n");
  const Fed too_many = feed(many);
  EXPECT_EQ(too_many.stop, HeaderStop::TooManyLines);
  EXPECT_EQ(too_many.taken, kMaxResponseHeaderLines + 1);

  const std::string value(1000, 'v');
  std::vector<std::string> large{"HTTP/1.1 200 OK\r\n"};
  std::size_t bytes = large.front().size();
  while (bytes <= kMaxResponseHeaderBytes) {
    large.push_back("X-Big: " + value + "\r\n");
    bytes += large.back().size();
  }
  const Fed too_large = feed(large);
  EXPECT_EQ(too_large.stop, HeaderStop::TooLarge);
  EXPECT_EQ(too_large.taken, large.size()); // the line that crossed the bound
  large.pop_back();
  EXPECT_EQ(feed(large).stop, HeaderStop::None);
}

} // namespace
} // namespace tovanel::http
