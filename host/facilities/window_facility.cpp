#include "host/facilities/window_facility.hpp"

#include <array>
#include <vector>

#include "host/common/json_fields.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using nlohmann::json;

namespace {

json position(const Position& p) {
  return {{"x", p.x}, {"y", p.y}};
}
json size(const Size& s) {
  return {{"width", s.width}, {"height", s.height}};
}

json monitor(const std::optional<MonitorInfo>& m) {
  if (!m) {
    return nullptr;
  }
  return {{"name", m->name},
          {"position", position(m->position)},
          {"size", size(m->size)},
          {"scaleFactor", m->scale_factor}};
}

json monitors(const std::vector<MonitorInfo>& all) {
  json out = json::array();
  for (const auto& m : all) {
    out.push_back(monitor(m));
  }
  return out;
}

json theme(const WindowState& w) {
  return w.theme ? json(*w.theme) : json(nullptr);
}

} // namespace

WindowFacility::WindowFacility(const HostPort& host) : host_(host) {}

WindowFacility::Operations WindowFacility::operations() {
  using Row = commands::Operation<Answer>;
  static constexpr std::array<Row, 14> kTable{{
      {"scaleFactor",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().scale_factor); });
       }},
      {"innerPosition",
       [](WindowFacility& w, const json& m) {
         return w.ask(m,
                      [](const HostPort& h) { return position(h.window_state().inner_position); });
       }},
      {"outerPosition",
       [](WindowFacility& w, const json& m) {
         return w.ask(m,
                      [](const HostPort& h) { return position(h.window_state().outer_position); });
       }},
      {"innerSize",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return size(h.window_state().inner_size); });
       }},
      {"outerSize",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return size(h.window_state().outer_size); });
       }},
      {"isFullscreen",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().fullscreen); });
       }},
      {"isMaximized",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().maximized); });
       }},
      {"isDecorated",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().decorated); });
       }},
      {"isResizable",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().resizable); });
       }},
      {"isVisible",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return json(h.window_state().visible); });
       }},
      {"currentMonitor",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return monitor(h.current_monitor()); });
       }},
      {"primaryMonitor",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return monitor(h.primary_monitor()); });
       }},
      {"availableMonitors",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return monitors(h.available_monitors()); });
       }},
      {"theme",
       [](WindowFacility& w, const json& m) {
         return w.ask(m, [](const HostPort& h) { return theme(h.window_state()); });
       }},
  }};
  static_assert(commands::names_exactly(kTable, config::kWindowOperations.names));
  return kTable;
}

Outcome WindowFacility::ask(const json& message, json (*query)(const HostPort&)) const {
  auto label = optional_string_field(message, "label");
  if (!label) {
    return Outcome{Error{label.error()}};
  }
  if (label.value() && *label.value() != "main") {
    return Outcome{Error{"window not found: " + *label.value()}};
  }
  return Outcome{query(host_)};
}

} // namespace tovanel::facilities
