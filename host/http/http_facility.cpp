/*
 * Answers the page's client and request messages. Creating and dropping a client finish at once,
 * while a request is checked on the calling thread and returned as Work, which a pool worker later
 * carries out through perform(). That Work holds its own copy of the options and client settings,
 * so dropping the client does not disturb a request already accepted. It also points back to the
 * facility, which therefore has to outlive the workers.
 */
#include "host/http/http_facility.hpp"

#include <array>
#include <exception>

#include "host/common/json_fields.hpp"
#include "host/config/facility_operations.hpp"
#include "host/http/address_rule.hpp"
#include "host/http/exchange.hpp"
#include "host/http/outgoing_request.hpp"
#include "host/http/pooled_work.hpp"
#include "host/http/request_options.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::http {

using commands::Answer;
using commands::Outcome;

namespace {

// A request whose time ran out before a worker was free for it.
Outcome waited_too_long(std::chrono::milliseconds timeout) {
  return Error{network_error("Operation timed out after " + std::to_string(timeout.count()) +
                             " milliseconds waiting for a free worker")};
}

} // namespace

HttpFacility::HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
                           std::size_t workers)
    : allowlist_(std::move(allowlist)), user_agent_(std::move(user_agent)),
      pool_(std::make_unique<WorkerPool>(workers)) {}

HttpFacility::~HttpFacility() {
  // The flag goes up first so that running exchanges, which hold a reference to it, can end early;
  // otherwise resetting the pool would wait for them to run their course. The explicit reset ends
  // the workers while the other members still exist.
  closing_ = true;
  pool_.reset();
}

HttpFacility::Operations HttpFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 3> kTable{{
      {"createClient", [](HttpFacility& f, const Json& m) -> Answer { return f.create_client(m); }},
      {"httpRequest", [](HttpFacility& f, const Json& m) { return f.request(m); }},
      {"dropClient", [](HttpFacility& f, const Json& m) -> Answer { return f.drop_client(m); }},
  }};
  // Ties the table to the configured operation names: a name added or changed on one side alone
  // fails the build.
  static_assert(commands::names_exactly(kTable, config::kHttpOperations.names));
  return kTable;
}

void HttpFacility::post(commands::Work work, commands::ReplyFn reply) {
  post_work(*pool_, std::move(work), std::move(reply));
}

Outcome HttpFacility::create_client(const Json& message) {
  auto it = message.find("options");
  auto settings = decode_client_settings(it == message.end() ? nullptr : &*it);
  if (!settings) {
    return Error{settings.error()};
  }
  return Json(registry_.create(settings.value()));
}

Outcome HttpFacility::drop_client(const Json& message) {
  auto handle = u32_field(message, "client");
  if (!handle) {
    return Error{handle.error()};
  }
  // The registry reports nothing back, so the page gets null whether or not the handle was known.
  registry_.drop(handle.value());
  return Json(nullptr);
}

Answer HttpFacility::request(const Json& message) {
  auto handle = u32_field(message, "client");
  if (!handle) {
    return Outcome{Error{handle.error()}};
  }
  auto options_it = message.find("options");
  if (options_it == message.end()) {
    return Outcome{Error{missing_field("options")}};
  }
  auto options = decode_request_options(*options_it);
  if (!options) {
    return Outcome{Error{options.error()}};
  }
  // Nothing touches the network before the address is admitted.
  if (auto admitted = admit_address(allowlist_, options.value().url); !admitted) {
    return Outcome{Error{admitted.error()}};
  }
  // Looked up last, so a refused URL is reported as such even when the client is gone too.
  auto settings = registry_.find(handle.value());
  if (!settings) {
    return Outcome{Error{"http client dropped or not initialized"}};
  }
  const auto arrived = std::chrono::steady_clock::now();
  // Taken out before the options are moved into the closure below, because the deadline still
  // needs it.
  const auto timeout = options.value().timeout;
  commands::Work work{[this, options = std::move(options.value()), settings = *settings, arrived] {
    try {
      return perform(options, settings, arrived);
    } catch (const std::exception& e) {
      // An exception becomes an ordinary error outcome, so the page still gets a reply in the
      // usual form.
      return Outcome{Error{network_error(e.what())}};
    }
  }};
  // The deadline and its answer cover the time spent in the queue. Without a timeout neither is
  // set, and the request waits for a worker however long that takes.
  if (timeout) {
    work.deadline = arrived + *timeout;
    work.expired = [timeout] { return waited_too_long(*timeout); };
  }
  return work;
}

Outcome HttpFacility::perform(const RequestOptions& options, const ClientSettings& settings,
                              std::chrono::steady_clock::time_point arrived) const {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.timeout) {
    // Counted from arrival, not from the start of the work: with a 5 s timeout and 2 s spent
    // waiting, 3 s remain for the transfer and all its redirects. The check below catches a
    // deadline that has passed by the time the worker gets here.
    deadline = arrived + *options.timeout;
    if (std::chrono::steady_clock::now() >= *deadline) {
      return waited_too_long(*options.timeout);
    }
  }
  // The gate puts each redirect target through the same allowlist as the first URL, and closing_
  // lets the destructor interrupt the exchange.
  auto response = exchange(
      build_outgoing_request(options, user_agent_), settings, deadline,
      [this](std::string_view target) { return admit_redirect(allowlist_, target); }, closing_);
  if (!response) {
    return Error{response.error()};
  }
  // The record is given the address the page asked for, query included, rather than the target of
  // a redirect.
  return response_record(append_query(options.url, options.query), std::move(response.value()),
                         options.response_type);
}

} // namespace tovanel::http
