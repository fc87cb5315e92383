#pragma once
// The one FacilityDispatcher of the console: routes each facility message to
// its module by name, and hands the module the message's `cmd` as the
// operation. Which modules the router holds is up to the program
// (console_modules.hpp for the console's own).
//
// Which modules are present and which of their operations are open comes from
// the configuration's facility table: a module must be both held and listed.
// The table is the one place an operation is refused: any other operation of
// a present module with "'{module} > {operation}' not in the allowlist"; any
// other module (Process, Os, Dialog, Cli, GlobalShortcut, Clipboard, ...) with
// "The `{module}` module is not enabled. You must enable one of its APIs in the allowlist."
// A module only sees operations it has: each module's own table is held to
// the configuration's list at compile time (facility_operations.hpp).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/commands/facility_interface.hpp"
#include "host/config/host_config.hpp"

namespace tovanel::facilities {

class EventFacility;

class FacilityRouter final : public commands::FacilityDispatcher {
public:
  using Modules = std::map<std::string, std::unique_ptr<commands::Facility>, std::less<>>;

  FacilityRouter(Modules modules, std::vector<config::FacilityAccess> access);
  ~FacilityRouter() override;

  /// Whatever a module throws before it answers, the page gets one failure reply.
  void dispatch(const std::string& module, const Json& message, commands::ReplyFn reply) override;

  /// Sends an event from the host to the page's listeners, when the router
  /// holds the Event module. Main thread only.
  void emit(const std::string& event, const Json& payload);

private:
  std::vector<config::FacilityAccess> access_;
  Modules modules_;
  EventFacility* events_ = nullptr; // owned by modules_
};

} // namespace tovanel::facilities
