#pragma once
// The options of one "httpRequest" call, decoded from the page's JSON.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/common/json.hpp"
#include "host/common/result.hpp"
#include "host/http/form_encoding.hpp"

namespace tovanel::http {

enum class ResponseType { Json = 1, Text = 2, Binary = 3 };

struct HeaderField {
  std::string name; // lower case
  std::string value;
  bool operator==(const HeaderField&) const = default;
};

struct RequestBody {
  std::string bytes;
  std::string default_content_type; // sent only when the request names none; may be empty
};

struct RequestOptions {
  std::string method;               // upper case
  std::string url;                  // canonical text of the given URL
  std::vector<NameValue> query;     // appended to the URL's query
  std::vector<HeaderField> headers; // lower-case names, each name once
  std::optional<RequestBody> body;
  std::optional<std::chrono::milliseconds> timeout; // whole request
  ResponseType response_type = ResponseType::Json;
};

/// Decodes the `options` member of an "httpRequest" message. Fails with the
/// decoder's text: the URL parser's error, "invalid header `{name}` `{value}`",
/// "http form must be an object", an unknown body type, a member of the wrong type.
Result<RequestOptions> decode_request_options(const Json& options);

/// True for a header name that is an HTTP token and a value without control
/// characters other than tab.
bool valid_header(std::string_view name, std::string_view value);

} // namespace tovanel::http
