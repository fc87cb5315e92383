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
// target, so a redirect cannot lead a request off the list.
// Each request gets a background thread of its own, started when needed up to
// kDefaultWorkers; beyond that requests wait their turn. Answers come from
// those threads, so they may come back in another order than the calls. A
// request's `timeout` counts from the moment the call arrives, waiting
// included: one still waiting when it runs out fails with the time-out text.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/commands/facility_interface.hpp"
#include "host/commands/operation_table.hpp"
#include "host/common/json.hpp"
#include "host/config/http_allowlist.hpp"
#include "host/http/client_registry.hpp"
#include "host/http/request_options.hpp"
#include "host/http/worker_pool.hpp"

namespace tovanel::http {

class HttpFacility final : public commands::Facility {
public:
  static constexpr std::size_t kDefaultWorkers = 64;

  HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
               std::size_t workers = kDefaultWorkers);
  /// Stops running requests soon, answers every queued one with an error and
  /// waits for the workers, so none outlives the facility.
  ~HttpFacility() override;
  HttpFacility(const HttpFacility&) = delete;
  HttpFacility& operator=(const HttpFacility&) = delete;

  bool has(std::string_view operation) const override;
  /// Answers exactly once, at once or later from a worker.
  void handle(std::string_view operation, const Json& message, commands::ReplyFn reply) override;

private:
  using Answer = void (*)(HttpFacility& facility, const Json& message, commands::ReplyFn reply);
  static std::span<const commands::Operation<Answer>> operations();

  void create_client(const Json& message, const commands::ReplyFn& reply);
  void drop_client(const Json& message, const commands::ReplyFn& reply);
  void request(const Json& message, commands::ReplyFn reply);
  commands::Reply perform(const RequestOptions& options, const ClientSettings& settings,
                          std::chrono::steady_clock::time_point arrived) const;
  /// The canonical text of a redirect target that may be contacted, or the refusal.
  Result<std::string> admit(std::string_view url) const;

  const config::HttpAllowlist allowlist_;
  const std::string user_agent_;
  ClientRegistry registry_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<WorkerPool> pool_; // last: its workers use the members above
};

} // namespace tovanel::http
