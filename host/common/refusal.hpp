#pragma once
// The texts a refused facility call answers with, whichever facility or
// router refuses it.
#include <string>
#include <string_view>

namespace tovanel {

/// For a facility that the page may not use at all (or that does not exist).
inline std::string module_not_enabled(std::string_view module) {
  return "The `" + std::string(module) +
         "` module is not enabled. You must enable one of its APIs in the allowlist.";
}

/// For an operation of a present facility that is not open to the page,
/// e.g. "'fs > removeFile' not in the allowlist".
std::string operation_refused(std::string_view module, std::string_view operation);

} // namespace tovanel
