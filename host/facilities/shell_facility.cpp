#include "host/facilities/shell_facility.hpp"

#include "host/common/json_fields.hpp"
#include "host/common/refusal.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {
using commands::Outcome;

ShellFacility::ShellFacility(std::regex open_pattern, LinkOpener open_link)
    : open_pattern_(std::move(open_pattern)), open_link_(std::move(open_link)) {}

ShellFacility::Operations ShellFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 1> kTable{{
      {"open", [](ShellFacility& shell, const Json& m) { return shell.open(m); }},
  }};
  static_assert(commands::names_exactly(kTable, config::kShellOperations.names));
  return kTable;
}

Outcome ShellFacility::open(const Json& message) {
  auto link = string_field(message, "path");
  if (!link) {
    return Outcome{Error{link.error()}};
  }
  // Choosing the program would be running a program of the page's choice.
  if (auto with = message.find("with"); with != message.end() && !with->is_null()) {
    return Outcome{Error{operation_refused("Shell", "open with a program")}};
  }
  if (!std::regex_search(link.value(), open_pattern_)) {
    return Outcome{Error{"link not allowed on the configured scope: " + link.value()}};
  }
  auto started = open_link_(link.value());
  if (!started) {
    return Outcome{Error{"Failed to open link: " + started.error()}};
  }
  return Outcome{Json(nullptr)};
}

} // namespace tovanel::facilities
