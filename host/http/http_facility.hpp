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
// Requests run on a bounded pool of background threads and are answered from
// there, so answers may come back in another order than the calls.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/commands/facility.hpp"
#include "host/config/http_allowlist.hpp"
#include "host/http/client_registry.hpp"
#include "host/http/request_options.hpp"
#include "host/http/worker_pool.hpp"

namespace tovanel::http {

class HttpFacility {
public:
  static constexpr std::size_t kDefaultWorkers = 8;

  HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
               std::size_t workers = kDefaultWorkers);
  /// Stops running requests soon, answers every queued one with an error and
  /// waits for the workers, so none outlives the facility.
  ~HttpFacility();
  HttpFacility(const HttpFacility&) = delete;
  HttpFacility& operator=(const HttpFacility&) = delete;

  /// Answers exactly once, at once or later from a worker.
  void handle(const nlohmann::json& message, commands::ReplyFn reply);

private:
  void create_client(const nlohmann::json& message, const commands::ReplyFn& reply);
  void drop_client(const nlohmann::json& message, const commands::ReplyFn& reply);
  void request(const nlohmann::json& message, commands::ReplyFn reply);
  commands::Reply perform(const RequestOptions& options, const ClientSettings& settings) const;
  /// The canonical text of a redirect target that may be contacted, or the refusal.
  Result<std::string> admit(std::string_view url) const;

  const config::HttpAllowlist allowlist_;
  const std::string user_agent_;
  ClientRegistry registry_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<WorkerPool> pool_; // last: its workers use the members above
};

} // namespace tovanel::http
