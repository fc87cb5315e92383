#pragma once
// "Shell": opens an http or https link in the desktop's default program.
//   open {path: link} -> null
// Running programs is not open.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "host/facilities/immediate_facility.hpp"

namespace tovanel::facilities {

/// Starts a program with its arguments, not waited for, never through a shell.
using Launcher = std::function<Result<void>(const std::vector<std::string>& argv)>;

class ShellFacility final : public ImmediateFacility<ShellFacility> {
public:
  /// `open_pattern` decides which links may be opened ("^https?://").
  ShellFacility(std::regex open_pattern, Launcher launcher);
  static Operations operations();

private:
  Outcome open(const nlohmann::json& message);

  std::regex open_pattern_;
  Launcher launcher_;
};

} // namespace tovanel::facilities
