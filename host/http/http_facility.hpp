#pragma once
// The "Http" facility: the page's way to reach the Agent service.
//
// Operations (the `cmd` of the facility's message):
//   "createClient"  options?: {maxRedirections?, connectTimeout?, readTimeout?}  -> handle
//                   (the limits in seconds; the interface passes none: 5 redirects, 30 s, 30 s)
//   "httpRequest"   client: handle, options: request options                    -> response record
//   "dropClient"    client: handle                                              -> null
//
// The allowlist is checked for the requested URL and again for every redirect
// target (address_rule.hpp), so a redirect cannot lead a request off the list.
// Each request gets a background thread of its own, started when needed up to
// kDefaultWorkers; beyond that requests wait their turn. Answers come from
// those threads, so they may come back in another order than the calls. A
// request's `timeout` counts from the moment the call arrives, waiting
// included: one still waiting when it runs out fails with the time-out text.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/commands/table_facility.hpp"
#include "host/common/json.hpp"
#include "host/config/http_allowlist.hpp"
#include "host/http/client_registry.hpp"
#include "host/http/request_options.hpp"
#include "host/http/worker_pool.hpp"

namespace tovanel::http {

// createClient and dropClient answer on the spot, httpRequest through the workers.
class HttpFacility final : public commands::TableFacility<HttpFacility, commands::Answer> {
public:
  static constexpr std::size_t kDefaultWorkers = 64;

  HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
               std::size_t workers = kDefaultWorkers);
  /// Stops running requests soon, answers every queued one with an error and
  /// waits for the workers, so none outlives the facility.
  ~HttpFacility() override;
  HttpFacility(const HttpFacility&) = delete;
  HttpFacility& operator=(const HttpFacility&) = delete;

  static Operations operations();

  /// Runs a request's Work on one of the facility's workers.
  void post(commands::Work work, commands::ReplyFn reply);

private:
  commands::Outcome create_client(const Json& message);
  commands::Outcome drop_client(const Json& message);
  commands::Answer request(const Json& message);
  commands::Outcome perform(const RequestOptions& options, const ClientSettings& settings,
                            std::chrono::steady_clock::time_point arrived) const;

  const config::HttpAllowlist allowlist_;
  const std::string user_agent_;
  ClientRegistry registry_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<WorkerPool> pool_; // last: its workers use the members above
};

} // namespace tovanel::http
