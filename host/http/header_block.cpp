/*
 * Turns header lines, fed one per call, into the fields of the latest response block and tells the
 * caller when to stop. A status line opens a block and empties the fields, a blank line closes it,
 * and lines outside a block are only counted. The byte and line totals are never reset, so they
 * bound all blocks together.
 */
#include "host/http/header_block.hpp"

#include <algorithm>
#include <cctype>

namespace tovanel::http {
namespace {

// Reads the digits after the first space: "HTTP/1.1 204 No Content" gives 204, and a line without
// a space or digits gives 0. Stopping once the value reaches 1000 keeps a long run of digits from
// overflowing.
long status_of(std::string_view status_line) {
  const auto space = status_line.find(' ');
  long status = 0;
  for (std::size_t i = space + 1; space != std::string_view::npos && i < status_line.size() &&
                                  status_line[i] >= '0' && status_line[i] <= '9' && status < 1000;
       ++i) {
    status = status * 10 + (status_line[i] - '0');
  }
  return status;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The first content coding of the answer that the request did not offer
// (libcurl would decode some of them on one platform and not on another).
std::optional<std::string> coding_not_offered(const std::vector<HeaderField>& headers) {
  for (const auto& h : headers) {
    if (h.name != "content-encoding") {
      continue;
    }
    // Codings are checked one by one: "gzip, br" passes "gzip" and then returns "br". Empty items,
    // as after a trailing comma, are skipped.
    std::string_view rest = h.value;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string coding = lower(trim_header_space(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (!coding.empty() && coding != "gzip" && coding != "x-gzip" && coding != "deflate" &&
          coding != "identity") {
        return coding;
      }
    }
  }
  return std::nullopt;
}

} // namespace

std::string_view trim_header_space(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && space(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

HeaderStop HeaderBlock::take(std::string_view line) {
  bytes_ += line.size();
  lines_ += 1;
  if (bytes_ > kMaxResponseHeaderBytes) {
    return HeaderStop::TooLarge;
  }
  if (lines_ > kMaxResponseHeaderLines) {
    return HeaderStop::TooManyLines;
  }
  if (line.rfind("HTTP/", 0) == 0) {
    fields_.clear();
    in_block_ = true;
    block_status_ = status_of(line);
    return HeaderStop::None;
  }
  if (!in_block_) {
    return HeaderStop::None; // trailers
  }
  if (trim_header_space(line).empty()) {
    in_block_ = false;
    // Interim 1xx blocks are not checked, since another block follows them; redirects and errors
    // are.
    if (block_status_ >= 200) {
      if (auto coding = coding_not_offered(fields_)) {
        refused_coding_ = std::move(*coding);
        return HeaderStop::CodingNotOffered;
      }
    }
    return HeaderStop::None;
  }
  // A folded line continues the field before it: "a: b" followed by a line of tab and "c" gives "b
  // c". With no field yet, it is read as an ordinary line.
  if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
    auto& last = fields_.back().value;
    last += ' ';
    last += trim_header_space(line);
    return HeaderStop::None;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    return HeaderStop::None;
  }
  fields_.push_back({lower(trim_header_space(line.substr(0, colon))),
                     std::string(trim_header_space(line.substr(colon + 1)))});
  return HeaderStop::None;
}

} // namespace tovanel::http
