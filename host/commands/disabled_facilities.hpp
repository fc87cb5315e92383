#pragma once
// The dispatcher used when no facility is built in: every module is refused.
#include "host/commands/facility.hpp"

namespace tovanel::commands {

class DisabledFacilities final : public FacilityDispatcher {
public:
  void dispatch(const std::string& module, const nlohmann::json& message, ReplyFn reply) override;
};

/// "The `{module}` module is not enabled. You must enable one of its APIs in the allowlist."
std::string module_not_enabled(const std::string& module);

} // namespace tovanel::commands
