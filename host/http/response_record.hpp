#pragma once
// The success reply of "httpRequest": url, status, headers, rawHeaders, data.
#include <string>

#include "host/common/json.hpp"
#include "host/common/result.hpp"
#include "host/http/request_options.hpp"
#include "host/http/transfer.hpp"

namespace tovanel::http {

/// `headers` keeps the last value of each name, `rawHeaders` every value in
/// order. The body becomes a JSON value, a text (invalid UTF-8 replaced by
/// U+FFFD) or an array of bytes; a body that is not JSON for ResponseType::Json
/// fails with "Network Error: " and the parser's description.
Result<Json> response_record(const std::string& url, RawResponse response, ResponseType type);

} // namespace tovanel::http
