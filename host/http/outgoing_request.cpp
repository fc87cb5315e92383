/*
 * Turns decoded request options into the method, URL, header list and body to send, and derives
 * the follow-up request after a redirect. build_outgoing_request makes the first request;
 * redirected_request copies the previous one and changes what the status and target demand, so a
 * header dropped at one hop stays dropped when the result is passed in for the next. Header names
 * are compared exactly, which relies on their being lower case.
 */
#include "host/http/outgoing_request.hpp"

#include <algorithm>

namespace tovanel::http {
namespace {

auto find_header(std::vector<HeaderField>& headers, std::string_view name) {
  return std::find_if(headers.begin(), headers.end(),
                      [&](const HeaderField& h) { return h.name == name; });
}

void set_header(std::vector<HeaderField>& headers, std::string_view name, std::string value) {
  if (auto it = find_header(headers, name); it != headers.end()) {
    it->value = std::move(value);
  } else {
    headers.push_back({std::string(name), std::move(value)});
  }
}

void add_header_if_absent(std::vector<HeaderField>& headers, std::string_view name,
                          std::string value) {
  if (find_header(headers, name) == headers.end()) {
    headers.push_back({std::string(name), std::move(value)});
  }
}

void remove_headers(std::vector<HeaderField>& headers,
                    std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const HeaderField& h) {
    return std::find(names.begin(), names.end(), h.name) != names.end();
  });
}

} // namespace

OutgoingRequest build_outgoing_request(const RequestOptions& options, std::string_view user_agent) {
  OutgoingRequest out;
  out.method = options.method;
  out.url = without_fragment(append_query(options.url, options.query));
  out.headers = options.headers;
  // The host frames the body itself: the length always describes the body
  // actually sent, and a given transfer-encoding would tell the peer to read
  // it another way.
  remove_headers(out.headers, {"content-length", "transfer-encoding"});
  set_header(out.headers, "connection", "close");
  set_header(out.headers, "accept-encoding", "gzip, deflate");
  add_header_if_absent(out.headers, "accept", "*/*");
  add_header_if_absent(out.headers, "user-agent", std::string(user_agent));
  if (options.body) {
    if (!options.body->default_content_type.empty()) {
      add_header_if_absent(out.headers, "content-type", options.body->default_content_type);
    }
    // Appended without a search, since the removal above leaves no content-length behind. A body
    // that is present but empty still announces 0.
    out.headers.push_back({"content-length", std::to_string(options.body->bytes.size())});
    out.body = options.body->bytes;
  }
  return out;
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view url_origin(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    return url;
  }
  const auto path = url.find_first_of("/?#", scheme_end + 3);
  return url.substr(0, path);
}

OutgoingRequest redirected_request(const OutgoingRequest& previous, long status,
                                   std::string_view target) {
  OutgoingRequest next = previous;
  next.url = without_fragment(target);
  const bool to_get = (status == 303 && previous.method != "HEAD") ||
                      ((status == 301 || status == 302) && previous.method == "POST");
  if (to_get) {
    next.method = "GET";
  }
  // A HEAD answered with 303 keeps its method but loses the body too, so the status is tested
  // beside to_get. A PUT answered with 302 meets neither condition and goes out again with its
  // body.
  if (to_get || status == 303) {
    next.body.reset();
    remove_headers(next.headers, {"content-length", "content-type"});
  }
  if (url_origin(next.url) != url_origin(previous.url)) {
    remove_headers(next.headers, {"authorization", "cookie", "proxy-authorization"});
  }
  return next;
}

} // namespace tovanel::http
