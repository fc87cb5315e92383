#include "host/facilities/shell_facility.hpp"

#include "host/common/json_fields.hpp"
#include "host/common/refusal.hpp"
#include "host/config/facility_operations.hpp"

namespace tovanel::facilities {

ShellFacility::ShellFacility(std::regex open_pattern, Launcher launcher)
    : open_pattern_(std::move(open_pattern)), launcher_(std::move(launcher)) {}

ShellFacility::Operations ShellFacility::operations() {
  static constexpr std::array<commands::Operation<Answer>, 1> kTable{{
      {"open", [](ShellFacility& shell, const nlohmann::json& m) { return shell.open(m); }},
  }};
  static_assert(commands::names_exactly(kTable, config::kShellOperations.names));
  return kTable;
}

Outcome ShellFacility::open(const nlohmann::json& message) {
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
  auto started = launcher_({"xdg-open", link.value()});
  if (!started) {
    return Outcome{Error{"Failed to open link: " + started.error()}};
  }
  return Outcome{nlohmann::json(nullptr)};
}

} // namespace tovanel::facilities
