#include "host/http/http_facility.hpp"

#include <exception>

#include "host/config/canonical_url.hpp"
#include "host/facilities/refusal.hpp"
#include "host/http/exchange.hpp"
#include "host/http/json_fields.hpp"
#include "host/http/outgoing_request.hpp"
#include "host/http/request_options.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::http {

using commands::Reply;

HttpFacility::HttpFacility(config::HttpAllowlist allowlist, std::string user_agent,
                           std::size_t workers)
    : allowlist_(std::move(allowlist)), user_agent_(std::move(user_agent)),
      pool_(std::make_unique<WorkerPool>(workers)) {}

HttpFacility::~HttpFacility() {
  closing_ = true;
  pool_.reset();
}

void HttpFacility::handle(const nlohmann::json& message, commands::ReplyFn reply) {
  auto cmd = string_field(message, "cmd");
  if (!cmd) {
    reply(Reply::failure(cmd.error()));
  } else if (cmd.value() == "createClient") {
    create_client(message, reply);
  } else if (cmd.value() == "httpRequest") {
    request(message, std::move(reply));
  } else if (cmd.value() == "dropClient") {
    drop_client(message, reply);
  } else {
    reply(Reply::failure(facilities::operation_refused("Http", cmd.value())));
  }
}

void HttpFacility::create_client(const nlohmann::json& message, const commands::ReplyFn& reply) {
  auto it = message.find("options");
  auto settings = decode_client_settings(it == message.end() ? nullptr : &*it);
  if (!settings) {
    reply(Reply::failure(settings.error()));
    return;
  }
  reply(Reply::success(registry_.create(settings.value())));
}

void HttpFacility::drop_client(const nlohmann::json& message, const commands::ReplyFn& reply) {
  auto handle = u32_field(message, "client");
  if (!handle) {
    reply(Reply::failure(handle.error()));
    return;
  }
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
  if (!allowlist_.admits(canonical.value())) {
    return Error{"url not allowed on the configured scope: " + canonical.value()};
  }
  return canonical;
}

void HttpFacility::request(const nlohmann::json& message, commands::ReplyFn reply) {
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
  pool_->post(
      [this, options = std::move(options.value()), settings = *settings, reply = std::move(reply)] {
        Reply outcome;
        try {
          outcome = perform(options, settings);
        } catch (const std::exception& e) {
          outcome = Reply::failure(network_error(e.what()));
        }
        reply(std::move(outcome));
      });
}

Reply HttpFacility::perform(const RequestOptions& options, const ClientSettings& settings) const {
  auto response = exchange(
      build_outgoing_request(options, user_agent_), settings, options.timeout,
      [this](std::string_view target) { return admit(target); }, closing_);
  if (!response) {
    return Reply::failure(response.error());
  }
  auto record = response_record(append_query(options.url, options.query), response.value(),
                                options.response_type);
  return record ? Reply::success(std::move(record.value())) : Reply::failure(record.error());
}

} // namespace tovanel::http
