#include "host/shell/windows/process_failure.hpp"

namespace tovanel::shell::win32 {

std::optional<std::string> run_ending_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
  case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
    return "the web view's browser process ended";
  case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    return "the web view's process crashed";
  default:
    return std::nullopt;
  }
}

} // namespace tovanel::shell::win32
