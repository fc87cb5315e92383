#pragma once
// One HTTP/1.1 exchange with libcurl on a connection of its own, closed
// afterwards. Redirects are not followed here (see exchange.hpp).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/common/result.hpp"
#include "host/http/header_block.hpp"
#include "host/http/outgoing_request.hpp"

namespace tovanel::http {

/// The largest body kept after gzip/deflate decoding. A small compressed
/// answer can expand a thousandfold; a longer body fails the request and the
/// rest of it is not read. The Agent's answers are records of a few
/// kilobytes (the largest, a store's configuration, some hundreds): 16 MiB
/// leaves ample room for them, while what one answer may make the host hold
/// (the body, its value and its reply script, on each of up to 64 workers)
/// stays within reach of an ordinary machine.
inline constexpr std::size_t kMaxResponseBody = std::size_t{16} << 20;

struct RawResponse {
  long status = 0;
  std::vector<HeaderField> headers;        // every header line in order, lower-case names
  std::string body;                        // after gzip/deflate decoding
  std::optional<std::string> redirect_url; // absolute target of a Location header
};

struct TransferLimits {
  std::chrono::milliseconds connect_timeout{30000};
  std::chrono::milliseconds read_timeout{30000}; // longest silence while waiting for bytes
  std::optional<std::chrono::steady_clock::time_point> deadline; // whole request
};

/// Sends the request and reads the response. Failures are "Network Error: "
/// texts; a socket failure reads "Network Error: Io Error: {description} (os error {n})",
/// a body over kMaxResponseBody "Network Error: the response body is larger than 16 MiB",
/// headers over their bounds "... the response headers are larger than 64 KiB" or
/// "... the response has more than 256 header lines", and a content coding
/// other than gzip and deflate "... the response uses the content coding `br`,
/// which the request did not offer (gzip, deflate)". The read limit counts
/// silence: any byte received restarts it. Without a deadline nothing else
/// limits the request's length.
/// Setting `cancelled` makes a running transfer stop soon with an error.
Result<RawResponse> transfer(const OutgoingRequest& request, const TransferLimits& limits,
                             const std::atomic<bool>& cancelled);

/// "Network Error: " followed by the description.
std::string network_error(std::string_view description);

} // namespace tovanel::http
