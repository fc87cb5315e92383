#pragma once
// The texts a refused facility call answers with, whichever facility or
// router refuses it.
#include <cstddef>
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

/// For an answer whose cost passes what the page may be given:
/// "{what} is too large for the page: {why}", e.g. "the response is too
/// large for the page: its body holds more than 1048576 values".
std::string too_large_for_page(std::string_view what, std::string_view why);

/// The `why` of an answer whose script would pass `bound` bytes:
/// "its reply would take more than 32 MiB of script text".
std::string script_text_over(std::size_t bound);

/// For contents to be written that pass `bound` bytes:
/// "{what} is too large to write: its contents hold more than 32 MiB".
std::string too_large_to_write(std::string_view what, std::size_t bound);

} // namespace tovanel
