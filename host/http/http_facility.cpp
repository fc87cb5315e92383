/*
 * Answers the page's HTTP operations through a table of handlers. Creating and dropping clients is
 * answered at once from the registry, while a request is checked on the calling thread and then
 * posted to the worker pool. There `perform` runs the exchange, with `admit` as the gate for
 * redirects, and turns the outcome into a reply. Workers use the allowlist, user agent and closing
 * flag through the facility, so the pool must end before those members do.
 */
#include "host/http/http_facility.hpp"

#include <array>
#include <exception>
#include <stdexcept>

#include "host/common/json_fields.hpp"
#include "host/common/refusal.hpp"
#include "host/config/facility_operations.hpp"
#include "host/config/url/canonical_url.hpp"
#include "host/http/exchange.hpp"
#include "host/http/outgoing_request.hpp"
#include "host/http/request_options.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::http {

using commands::Reply;

namespace {

// A request whose time ran out before a worker was free for it.
Reply waited_too_long(std::chrono::milliseconds timeout) {
  // The text gives the request's whole timeout, not the time it spent waiting.
  return Reply::failure(network_error("Operation timed out after " +
                                      std::to_string(timeout.count()) +
                                      " milliseconds waiting for a free worker"));
}

} // namespace

HttpFacility::HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
                           std::size_t workers)
    : allowlist_(std::move(allowlist)), user_agent_(std::move(user_agent)),
      pool_(std::make_unique<WorkerPool>(workers)) {}

HttpFacility::~HttpFacility() {
  // The flag goes up first because running transfers watch it; if the pool were torn down first,
  // the wait for its workers would last until those transfers ended by themselves.
  closing_ = true;
  pool_.reset();
}

std::span<const commands::Operation<HttpFacility::Answer>> HttpFacility::operations() {
  static constexpr std::array<commands::Operation<Answer>, 3> kTable{{
      {"createClient",
       [](HttpFacility& f, const Json& m, commands::ReplyFn r) { f.create_client(m, r); }},
      {"httpRequest",
       [](HttpFacility& f, const Json& m, commands::ReplyFn r) { f.request(m, std::move(r)); }},
      {"dropClient",
       [](HttpFacility& f, const Json& m, commands::ReplyFn r) { f.drop_client(m, r); }},
  }};
  // A table that names other operations than the configuration's list stops the build.
  static_assert(commands::names_exactly(kTable, config::kHttpOperations.names));
  return kTable;
}

bool HttpFacility::has(std::string_view operation) const {
  return commands::find_operation(operations(), operation) != nullptr;
}

void HttpFacility::handle(std::string_view operation, const Json& message,
                          commands::ReplyFn reply) {
  const Answer* answer = commands::find_operation(operations(), operation);
  // An unknown name throws and leaves `reply` uncalled, so it counts as the caller's mistake;
  // has() tells beforehand.
  if (answer == nullptr) {
    throw std::logic_error("no operation `" + std::string(operation) + "` to answer");
  }
  (*answer)(*this, message, std::move(reply));
}

void HttpFacility::create_client(const Json& message, const commands::ReplyFn& reply) {
  auto it = message.find("options");
  auto settings = decode_client_settings(it == message.end() ? nullptr : &*it);
  if (!settings) {
    reply(Reply::failure(settings.error()));
    return;
  }
  reply(Reply::success(registry_.create(settings.value())));
}

void HttpFacility::drop_client(const Json& message, const commands::ReplyFn& reply) {
  auto handle = u32_field(message, "client");
  if (!handle) {
    reply(Reply::failure(handle.error()));
    return;
  }
  // Dropping an unknown or already dropped handle succeeds too. Requests already posted carry
  // their own copy of the settings and run on.
  registry_.drop(handle.value());
  reply(Reply::success(nullptr));
}

Result<std::string> HttpFacility::admit(std::string_view url) const {
  auto canonical = config::canonical_url(url);
  if (!canonical) {
    std::string text = "redirect to an invalid URL `";
    text.append(url).append("`: ").append(canonical.error());
    return Error{network_error(text)};
  }
  // The canonical text is both checked and returned, so the list judges the same address that the
  // next transfer is given.
  if (!allowlist_.admits(canonical.value())) {
    return Error{"url not allowed on the configured scope: " + canonical.value()};
  }
  return canonical;
}

void HttpFacility::request(const Json& message, commands::ReplyFn reply) {
  auto handle = u32_field(message, "client");
  if (!handle) {
    reply(Reply::failure(handle.error()));
    return;
  }
  auto options_it = message.find("options");
  if (options_it == message.end()) {
    reply(Reply::failure(missing_field("options")));
    return;
  }
  auto options = decode_request_options(*options_it);
  if (!options) {
    reply(Reply::failure(options.error()));
    return;
  }
  // Nothing touches the network before the address is admitted.
  if (!allowlist_.admits(options.value().url)) {
    reply(Reply::failure("url not allowed on the configured scope: " + options.value().url));
    return;
  }
  auto settings = registry_.find(handle.value());
  if (!settings) {
    reply(Reply::failure("http client dropped or not initialized"));
    return;
  }
  const auto arrived = std::chrono::steady_clock::now();
  // Copied out before the next statement moves the options into the job.
  const auto timeout = options.value().timeout;
  // `reply` is copied here, since the time-out callback below needs it as well. The job also holds
  // `this`, which stays valid because the destructor waits for the workers.
  auto job = [this, options = std::move(options.value()), settings = *settings, arrived, reply]() {
    Reply outcome;
    // An exception becomes a failure reply, so the page still gets its answer. The reply is sent
    // outside the try block, so an exception thrown by it cannot lead to a second one.
    try {
      outcome = perform(options, settings, arrived);
    } catch (const std::exception& e) {
      outcome = Reply::failure(network_error(e.what()));
    }
    reply(std::move(outcome));
  };
  if (!timeout) {
    pool_->post(std::move(job));
    return;
  }
  // Only one of the two runs: the request, or its time-out while it waits.
  pool_->post(std::move(job), arrived + *timeout,
              [reply = std::move(reply), timeout] { reply(waited_too_long(*timeout)); });
}

Reply HttpFacility::perform(const RequestOptions& options, const ClientSettings& settings,
                            std::chrono::steady_clock::time_point arrived) const {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.timeout) {
    // Counted from arrival: with a timeout of 500 ms and 200 ms spent in the queue, the exchange
    // has 300 ms left. A job that starts at or past the deadline answers without touching the
    // network.
    deadline = arrived + *options.timeout;
    if (std::chrono::steady_clock::now() >= *deadline) {
      return waited_too_long(*options.timeout);
    }
  }
  auto response = exchange(
      build_outgoing_request(options, user_agent_), settings, deadline,
      [this](std::string_view target) { return admit(target); }, closing_);
  if (!response) {
    return Reply::failure(response.error());
  }
  // The record is given the requested URL with its query, even when redirects were followed.
  auto record = response_record(append_query(options.url, options.query),
                                std::move(response.value()), options.response_type);
  return record ? Reply::success(std::move(record.value())) : Reply::failure(record.error());
}

} // namespace tovanel::http
