#pragma once
// The version of the WebKitGTK library this program runs with.
#include <string>

namespace tovanel::shell {

/// "major.minor.micro", e.g. "2.50.6".
std::string webkit_version();

} // namespace tovanel::shell
