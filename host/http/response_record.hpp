#pragma once
// The success reply of "httpRequest": url, status, headers, rawHeaders, data.
#include <cstddef>
#include <string>

#include "host/common/json.hpp"
#include "host/common/result.hpp"
#include "host/http/request_options.hpp"
#include "host/http/transfer.hpp"

namespace tovanel::http {

/// The most values (scalars, arrays and objects, each element and member
/// counted) the data of a reply may hold: each costs the host some tens of
/// bytes before the script is written. Byte answers hold one value a byte.
inline constexpr std::size_t kMaxReplyValues = std::size_t{1} << 20;

/// The most script text the reply may take in the page. A body at the body
/// cap as plain text fits; one whose every byte must be escaped (control
/// characters, invalid UTF-8 as U+FFFD) grows up to sevenfold and does not.
inline constexpr std::size_t kMaxReplyScript = std::size_t{32} << 20;

/// `headers` keeps the last value of each name, `rawHeaders` every value in
/// order. The body becomes a JSON value, a text (invalid UTF-8 replaced by
/// U+FFFD) or an array of bytes; a body that is not JSON for ResponseType::Json
/// fails with "Network Error: " and the parser's description. What the reply
/// costs is checked before it is built: data of more than kMaxReplyValues
/// values fails with "Network Error: the response is too large for the page:
/// its body holds more than 1048576 values", a reply whose script text would
/// pass kMaxReplyScript with "... its reply would take more than 32 MiB of
/// script text".
Result<Json> response_record(const std::string& url, RawResponse response, ResponseType type);

} // namespace tovanel::http
