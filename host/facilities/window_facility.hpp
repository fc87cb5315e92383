#pragma once
// "Window": read-only questions about the main window ("main", the only one).
//   scaleFactor, innerPosition, outerPosition ({x, y}), innerSize, outerSize
//   ({width, height}), isFullscreen, isMaximized, isDecorated, isResizable,
//   isVisible, currentMonitor, primaryMonitor (a monitor or null),
//   availableMonitors, theme ("light", "dark" or null)
// A monitor is {name, position, size, scaleFactor}. Positions and sizes are in
// physical pixels. Every operation that creates or changes a window is not open.
#include "host/facilities/host_port.hpp"
#include "host/facilities/immediate_facility.hpp"

namespace tovanel::facilities {

class WindowFacility final : public ImmediateFacility<WindowFacility> {
public:
  explicit WindowFacility(const HostPort& host);
  static Operations operations();

private:
  /// The query's answer about the window the message names ("main" or none).
  Outcome ask(const nlohmann::json& message, nlohmann::json (*query)(const HostPort&)) const;

  const HostPort& host_;
};

} // namespace tovanel::facilities
