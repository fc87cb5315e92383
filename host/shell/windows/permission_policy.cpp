#include "host/shell/windows/permission_policy.hpp"

namespace tovanel::shell::win32 {

COREWEBVIEW2_PERMISSION_STATE permission_answer(COREWEBVIEW2_PERMISSION_KIND) {
  return COREWEBVIEW2_PERMISSION_STATE_DENY;
}

} // namespace tovanel::shell::win32
