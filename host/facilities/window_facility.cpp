#include "host/facilities/window_facility.hpp"

#include <functional>
#include <map>

#include "host/common/json_fields.hpp"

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

} // namespace

WindowFacility::WindowFacility(const HostPort& host) : host_(host) {}

std::optional<Outcome> WindowFacility::call(std::string_view operation, const json& message) {
  using State = std::function<json(const WindowState&)>;
  static const std::map<std::string_view, State> kStateQueries = {
      {"scaleFactor", [](const WindowState& w) { return json(w.scale_factor); }},
      {"innerPosition", [](const WindowState& w) { return position(w.inner_position); }},
      {"outerPosition", [](const WindowState& w) { return position(w.outer_position); }},
      {"innerSize", [](const WindowState& w) { return size(w.inner_size); }},
      {"outerSize", [](const WindowState& w) { return size(w.outer_size); }},
      {"isFullscreen", [](const WindowState& w) { return json(w.fullscreen); }},
      {"isMaximized", [](const WindowState& w) { return json(w.maximized); }},
      {"isDecorated", [](const WindowState& w) { return json(w.decorated); }},
      {"isResizable", [](const WindowState& w) { return json(w.resizable); }},
      {"isVisible", [](const WindowState& w) { return json(w.visible); }},
      {"theme", [](const WindowState& w) { return w.theme ? json(*w.theme) : json(nullptr); }},
  };
  const auto query = kStateQueries.find(operation);
  const bool monitor_query = operation == "currentMonitor" || operation == "primaryMonitor" ||
                             operation == "availableMonitors";
  if (query == kStateQueries.end() && !monitor_query) {
    return std::nullopt;
  }
  auto label = optional_string_field(message, "label");
  if (!label) {
    return Outcome{Error{label.error()}};
  }
  if (label.value() && *label.value() != "main") {
    return Outcome{Error{"window not found: " + *label.value()}};
  }
  if (query != kStateQueries.end()) {
    return Outcome{query->second(host_.window_state())};
  }
  if (operation == "currentMonitor") {
    return Outcome{monitor(host_.current_monitor())};
  }
  if (operation == "primaryMonitor") {
    return Outcome{monitor(host_.primary_monitor())};
  }
  json all = json::array();
  for (const auto& m : host_.available_monitors()) {
    all.push_back(monitor(m));
  }
  return Outcome{std::move(all)};
}

} // namespace tovanel::facilities
