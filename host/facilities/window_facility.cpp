#include "host/facilities/window_facility.hpp"

#include <array>
#include <vector>

#include "host/common/json_fields.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using commands::Outcome;

namespace {

Json position(const Position& p) {
  return {{"x", p.x}, {"y", p.y}};
}
Json size(const Size& s) {
  return {{"width", s.width}, {"height", s.height}};
}

Json monitor(const std::optional<MonitorInfo>& m) {
  if (!m) {
    return nullptr;
  }
  return {{"name", m->name},
          {"position", position(m->position)},
          {"size", size(m->size)},
          {"scaleFactor", m->scale_factor}};
}

Json monitors(const std::vector<MonitorInfo>& all) {
  Json out = Json::array();
  for (const auto& m : all) {
    out.push_back(monitor(m));
  }
  return out;
}

// The answers of the Window operations, one a query.
namespace queries {

Json scale_factor(const HostPort& h) {
  return Json(h.window_state().scale_factor);
}
Json inner_position(const HostPort& h) {
  return position(h.window_state().inner_position);
}
Json outer_position(const HostPort& h) {
  return position(h.window_state().outer_position);
}
Json inner_size(const HostPort& h) {
  return size(h.window_state().inner_size);
}
Json outer_size(const HostPort& h) {
  return size(h.window_state().outer_size);
}
Json is_fullscreen(const HostPort& h) {
  return Json(h.window_state().fullscreen);
}
Json is_maximized(const HostPort& h) {
  return Json(h.window_state().maximized);
}
Json is_decorated(const HostPort& h) {
  return Json(h.window_state().decorated);
}
Json is_resizable(const HostPort& h) {
  return Json(h.window_state().resizable);
}
Json is_visible(const HostPort& h) {
  return Json(h.window_state().visible);
}
Json current_monitor(const HostPort& h) {
  return monitor(h.current_monitor());
}
Json primary_monitor(const HostPort& h) {
  return monitor(h.primary_monitor());
}
Json available_monitors(const HostPort& h) {
  return monitors(h.available_monitors());
}
Json theme(const HostPort& h) {
  const WindowState w = h.window_state();
  return w.theme ? Json(*w.theme) : Json(nullptr);
}

} // namespace queries

} // namespace

// Keeps a reference only, so the host must outlive this facility.
WindowFacility::WindowFacility(const HostPort& host) : host_(host) {}

WindowFacility::Operations WindowFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 14> kTable{{
      {"scaleFactor",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::scale_factor); }},
      {"innerPosition",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::inner_position); }},
      {"outerPosition",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::outer_position); }},
      {"innerSize", [](WindowFacility& w, const Json& m) { return w.ask(m, queries::inner_size); }},
      {"outerSize", [](WindowFacility& w, const Json& m) { return w.ask(m, queries::outer_size); }},
      {"isFullscreen",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::is_fullscreen); }},
      {"isMaximized",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::is_maximized); }},
      {"isDecorated",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::is_decorated); }},
      {"isResizable",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::is_resizable); }},
      {"isVisible", [](WindowFacility& w, const Json& m) { return w.ask(m, queries::is_visible); }},
      {"currentMonitor",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::current_monitor); }},
      {"primaryMonitor",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::primary_monitor); }},
      {"availableMonitors",
       [](WindowFacility& w, const Json& m) { return w.ask(m, queries::available_monitors); }},
      {"theme", [](WindowFacility& w, const Json& m) { return w.ask(m, queries::theme); }},
  }};
  static_assert(commands::names_exactly(kTable, config::kWindowOperations.names));
  return kTable;
}

Outcome WindowFacility::ask(const Json& message, Json (*query)(const HostPort&)) const {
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
