#pragma once
// "Event": named events between the page and the host.
//   listen {event, handler} -> listener id; `handler` is the handle of a
//       function the page keeps on its window as "_" + handle
//   unlisten {event, eventId} -> null (an unknown id is no error)
//   emit {event, payload?} -> null; every listener of that name gets
//       {event, id, payload} through a script run in the page, written as
//       every reply is (reply_script.hpp): the payload keeps the order of
//       its members and reaches the page as JSON.parse gives it
// Event names hold letters, digits, "-", "/", ":" and "_". Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "host/commands/table_facility.hpp"
#include "host/facilities/host_port.hpp"

namespace tovanel::facilities {

class EventFacility final : public commands::TableFacility<EventFacility> {
public:
  explicit EventFacility(HostPort& host);
  static Operations operations();

  /// Delivers an event to the page's listeners of that name.
  void emit(const std::string& event, const Json& payload);

private:
  commands::Outcome listen(const std::string& event, const Json& message);
  commands::Outcome unlisten(const std::string& event, const Json& message);

  struct Listener {
    std::string event;
    std::uint32_t handler = 0;
  };
  HostPort& host_;
  std::map<std::uint32_t, Listener> listeners_; // by id, in the order they came
  std::uint32_t next_id_ = 1;
};

/// The script that calls the page's listener function `handler` with the event.
std::string event_script(std::uint32_t handler, const std::string& event, std::uint32_t id,
                         const Json& payload);

} // namespace tovanel::facilities
