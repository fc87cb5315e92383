/*
 * Repeats transfers until an answer is no redirect to follow, an error comes up or the redirect
 * limit is passed. The transfers share the same limits, so the deadline, a fixed point in time,
 * does not start afresh with a redirect.
 */
#include "host/http/exchange.hpp"

namespace tovanel::http {

Result<RawResponse> exchange(OutgoingRequest request, const ClientSettings& settings,
                             std::optional<std::chrono::steady_clock::time_point> deadline,
                             const UrlGate& gate, const std::atomic<bool>& cancelled) {
  const TransferLimits limits{settings.connect_timeout, settings.read_timeout, deadline};
  for (unsigned followed = 0;; ++followed) {
    auto response = transfer(request, limits, cancelled);
    if (!response) {
      return response;
    }
    const RawResponse& r = response.value();
    if (!is_redirect_status(r.status) || !r.redirect_url || settings.max_redirections == 0) {
      return response;
    }
    // With a limit of 5, five redirects are followed and a sixth redirect answer fails here, after
    // six transfers.
    if (followed == settings.max_redirections) {
      return Error{network_error("Too many redirections")};
    }
    auto target = gate(*r.redirect_url);
    if (!target) {
      return Error{target.error()};
    }
    request = redirected_request(request, r.status, target.value());
  }
}

} // namespace tovanel::http
