#pragma once
// A whole request: the transfer, then each redirect in turn, every target
// checked before it is contacted, up to the client's redirect limit.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/result.hpp"
#include "host/http/client_registry.hpp"
#include "host/http/transfer.hpp"

namespace tovanel::http {

/// Gives the canonical text of a URL that may be contacted, or the refusal text.
using UrlGate = std::function<Result<std::string>(std::string_view url)>;

/// Performs the request and follows redirects. A client that allows no
/// redirects gets the redirect answer itself; one more redirect than allowed
/// fails with "Network Error: Too many redirections".
/// `deadline` ends the whole request, redirects included.
Result<RawResponse> exchange(OutgoingRequest request, const ClientSettings& settings,
                             std::optional<std::chrono::steady_clock::time_point> deadline,
                             const UrlGate& gate, const std::atomic<bool>& cancelled);

} // namespace tovanel::http
