#pragma once
// "Window": read-only questions about the main window ("main", the only one).
//   scaleFactor, innerPosition, outerPosition ({x, y}), innerSize, outerSize
//   ({width, height}), isFullscreen, isMaximized, isDecorated, isResizable,
//   isVisible, currentMonitor, primaryMonitor (a monitor or null),
//   availableMonitors, theme ("light", "dark" or null)
// A monitor is {name, position, size, scaleFactor}. Positions and sizes are in
// physical pixels. Every operation that creates or changes a window is not open.
#include "host/commands/table_facility.hpp"
#include "host/facilities/host_port.hpp"

namespace tovanel::facilities {

class WindowFacility final : public commands::TableFacility<WindowFacility> {
public:
  explicit WindowFacility(const HostPort& host);
  static Operations operations();

private:
  /// The query's answer about the window the message names ("main" or none).
  commands::Outcome ask(const Json& message, Json (*query)(const HostPort&)) const;

  const HostPort& host_;
};

} // namespace tovanel::facilities
