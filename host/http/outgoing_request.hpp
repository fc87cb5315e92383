#pragma once
// What actually goes on the wire for one request: the method, the URL without
// its fragment, the complete header list and the body.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http/request_options.hpp"

namespace tovanel::http {

struct OutgoingRequest {
  std::string method;
  std::string url;
  std::vector<HeaderField> headers; // complete, lower-case names, each name once
  std::optional<std::string> body;
};

/// The request with its query appended and its headers completed: "connection"
/// "close" and "accept-encoding" "gzip, deflate" replace any given value;
/// "accept" "*/*", `user_agent` and the body's content type are added when not
/// given; a body sets "content-length"; a given "content-length" or
/// "transfer-encoding" is dropped. Without a body no length is sent.
OutgoingRequest build_outgoing_request(const RequestOptions& options, std::string_view user_agent);

/// The request to send after a redirect to `target` (canonical, absolute):
/// 303 turns into GET (HEAD stays HEAD) and 301/302 turn a POST into GET, both
/// without the body; 307/308 repeat the request as it was. Credentials are not
/// carried to another origin.
OutgoingRequest redirected_request(const OutgoingRequest& previous, long status,
                                   std::string_view target);

/// True for a status that asks the client to go elsewhere (301, 302, 303, 307, 308).
bool is_redirect_status(long status);

/// "scheme://host[:port]" of an absolute URL.
std::string_view url_origin(std::string_view url);

} // namespace tovanel::http
