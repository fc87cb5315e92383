#pragma once
// "Shell": opens an http or https link in the desktop's default program.
//   open {path: link} -> null
// Running programs is not open.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "host/facilities/facility.hpp"

namespace tovanel::facilities {

/// Starts a program with its arguments, not waited for, never through a shell.
using Launcher = std::function<Result<void>(const std::vector<std::string>& argv)>;

class ShellFacility final : public ImmediateFacility<config::kShellOperations> {
public:
  /// `open_pattern` decides which links may be opened ("^https?://").
  ShellFacility(std::regex open_pattern, Launcher launcher);
  std::optional<Outcome> call(std::string_view operation, const nlohmann::json& message) override;

private:
  std::regex open_pattern_;
  Launcher launcher_;
};

} // namespace tovanel::facilities
