#include "host/commands/disabled_facilities.hpp"

namespace tovanel::commands {

std::string module_not_enabled(const std::string& module) {
  return "The `" + module + "` module is not enabled. You must enable one of its APIs in the " +
         "allowlist.";
}

void DisabledFacilities::dispatch(const std::string& module, const nlohmann::json& /*message*/,
                                  ReplyFn reply) {
  reply(Reply::failure(module_not_enabled(module)));
}

} // namespace tovanel::commands
