/*
 * Turns an operation's Outcome into its reply, moving the value out to avoid copying large JSON.
 */
#include "host/facilities/immediate_facility.hpp"

namespace tovanel::facilities {

commands::Reply immediate_reply(Outcome outcome) {
  if (!outcome.ok()) {
    return commands::Reply::failure(outcome.error());
  }
  return commands::Reply::success(std::move(outcome.value()));
}

} // namespace tovanel::facilities
