#include "host/facilities/event_facility.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/commands/reply_script.hpp"
#include "host/common/json_fields.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using commands::Outcome;

namespace {

Result<std::string> event_name(const Json& message) {
  auto name = string_field(message, "event");
  if (!name) {
    return name;
  }
  const std::string& n = name.value();
  // The empty test is needed because all_of is true for an empty name. The cast matters too:
  // isalnum is undefined for negative char values, which bytes of non-ASCII text can be.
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
  // Handler 7 is called as "_7". The handler picks the page's function, while the id tells the
  // page which registration the event is for.
  const std::string name = "_" + std::to_string(handler);
  return commands::page_call_script(name, Json{{"event", event}, {"id", id}, {"payload", payload}},
                                    "event listener " + name + " not found");
}

EventFacility::EventFacility(HostPort& host) : host_(host) {}

void EventFacility::emit(const std::string& event, const Json& payload) {
  // The map is keyed by id, so every listener's name is compared. With no match, no script runs
  // and the page gets no error.
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event) {
      host_.run_script(event_script(listener.handler, event, id, payload));
    }
  }
}

namespace {

// The answer of an operation on the message's event, once its name is valid.
template <class Answer> Outcome on_event(const Json& message, Answer answer) {
  auto event = event_name(message);
  if (!event) {
    return Outcome{Error{event.error()}};
  }
  return answer(event.value());
}

} // namespace

EventFacility::Operations EventFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 3> kTable{{
      {"listen",
       [](EventFacility& f, const Json& m) {
         return on_event(m, [&](const std::string& event) { return f.listen(event, m); });
       }},
      {"unlisten",
       [](EventFacility& f, const Json& m) {
         return on_event(m, [&](const std::string& event) { return f.unlisten(event, m); });
       }},
      {"emit",
       [](EventFacility& f, const Json& m) {
         return on_event(m, [&](const std::string& event) {
           auto payload = m.find("payload");
           f.emit(event, payload == m.end() ? Json(nullptr) : *payload);
           return Outcome{Json(nullptr)};
         });
       }},
  }};
  static_assert(commands::names_exactly(kTable, config::kEventOperations.names));
  return kTable;
}

Outcome EventFacility::listen(const std::string& event, const Json& message) {
  auto handler = u32_field(message, "handler");
  if (!handler) {
    return Outcome{Error{handler.error()}};
  }
  const std::uint32_t id = next_id_++;
  listeners_.emplace(id, Listener{event, handler.value()});
  return Outcome{Json(id)};
}

Outcome EventFacility::unlisten(const std::string& event, const Json& message) {
  auto id = u32_field(message, "eventId");
  if (!id) {
    return Outcome{Error{id.error()}};
  }
  if (auto it = listeners_.find(id.value()); it != listeners_.end() && it->second.event == event) {
    listeners_.erase(it);
  }
  return Outcome{Json(nullptr)};
}

} // namespace tovanel::facilities
