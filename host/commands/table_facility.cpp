#include "host/commands/table_facility.hpp"

namespace tovanel::commands {

Reply reply_of(Outcome outcome) {
  if (!outcome.ok()) {
    return Reply::failure(outcome.error());
  }
  return Reply::success(std::move(outcome.value()));
}

} // namespace tovanel::commands
