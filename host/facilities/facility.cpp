/*
 * Maps the three results of an immediate call, no answer, error or value, to a reply.
 */
#include "host/facilities/facility.hpp"

#include "host/common/refusal.hpp"

namespace tovanel::facilities {

commands::Reply immediate_reply(std::string_view module, std::string_view operation,
                                std::optional<Outcome> outcome) {
  // Must come first: the tests below read through the optional, which is undefined when it is
  // empty.
  if (!outcome) {
    return commands::Reply::failure(operation_refused(module, operation));
  }
  if (!outcome->ok()) {
    return commands::Reply::failure(outcome->error());
  }
  return commands::Reply::success(std::move(outcome->value()));
}

} // namespace tovanel::facilities
