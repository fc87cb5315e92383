#include "host/facilities/event_facility.hpp"

#include <algorithm>
#include <cctype>

#include "host/commands/reply_script.hpp"
#include "host/common/json_fields.hpp"

namespace tovanel::facilities {

namespace {

Result<std::string> event_name(const Json& message) {
  auto name = string_field(message, "event");
  if (!name) {
    return name;
  }
  const std::string& n = name.value();
  const bool valid = !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' || c == ':' ||
           c == '_';
  });
  if (!valid) {
    std::string text = "invalid event name `";
    text.append(n).append("`: use letters, digits, `-`, `/`, `:` and `_` only");
    return Error{std::move(text)};
  }
  return name;
}

} // namespace

std::string event_script(std::uint32_t handler, const std::string& event, std::uint32_t id,
                         const Json& payload) {
  const std::string name = "_" + std::to_string(handler);
  return commands::page_call_script(name, Json{{"event", event}, {"id", id}, {"payload", payload}},
                                    "event listener " + name + " not found");
}

EventFacility::EventFacility(HostPort& host) : host_(host) {}

void EventFacility::handle(std::string_view operation, const Json& message,
                           commands::ReplyFn reply) {
  std::optional<Outcome> outcome;
  if (config::kEventOperations.has(operation)) {
    outcome = call(operation, message);
  }
  reply(immediate_reply(config::kEventOperations.module, operation, std::move(outcome)));
}

void EventFacility::emit(const std::string& event, const Json& payload) {
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event) {
      host_.run_script(event_script(listener.handler, event, id, payload));
    }
  }
}

std::optional<Outcome> EventFacility::call(std::string_view operation, const Json& message) {
  if (operation != "listen" && operation != "unlisten" && operation != "emit") {
    return std::nullopt;
  }
  auto event = event_name(message);
  if (!event) {
    return Outcome{Error{event.error()}};
  }
  if (operation == "listen") {
    auto handler = u32_field(message, "handler");
    if (!handler) {
      return Outcome{Error{handler.error()}};
    }
    const std::uint32_t id = next_id_++;
    listeners_.emplace(id, Listener{event.value(), handler.value()});
    return Outcome{nlohmann::json(id)};
  }
  if (operation == "unlisten") {
    auto id = u32_field(message, "eventId");
    if (!id) {
      return Outcome{Error{id.error()}};
    }
    if (auto it = listeners_.find(id.value());
        it != listeners_.end() && it->second.event == event.value()) {
      listeners_.erase(it);
    }
    return Outcome{nlohmann::json(nullptr)};
  }
  auto payload = message.find("payload");
  emit(event.value(), payload == message.end() ? Json(nullptr) : *payload);
  return Outcome{nlohmann::json(nullptr)};
}

} // namespace tovanel::facilities
