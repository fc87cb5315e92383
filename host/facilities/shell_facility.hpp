#pragma once
// "Shell": opens an http or https link in the desktop's default program.
//   open {path: link} -> null
// Running programs is not open.
#include <functional>
#include <regex>
#include <string>

#include "host/commands/table_facility.hpp"

namespace tovanel::facilities {

/// Opens a link that the facility has checked with the desktop's opener of
/// links (xdg-open on Linux, the shell's open verb on Windows), not waited
/// for. Fails with the system's description.
using LinkOpener = std::function<Result<void>(const std::string& link)>;

class ShellFacility final : public commands::TableFacility<ShellFacility> {
public:
  /// `open_pattern` decides which links may be opened ("^https?://").
  ShellFacility(std::regex open_pattern, LinkOpener open_link);
  static Operations operations();

private:
  commands::Outcome open(const Json& message);

  std::regex open_pattern_;
  LinkOpener open_link_;
};

} // namespace tovanel::facilities
