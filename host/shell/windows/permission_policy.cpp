#include "host/shell/windows/permission_policy.hpp"

#include <algorithm>

#include "host/shell/private_origin.hpp"

namespace tovanel::shell::win32 {

COREWEBVIEW2_PERMISSION_STATE permission_answer(std::string_view origin,
                                                COREWEBVIEW2_PERMISSION_KIND kind,
                                                std::string_view requester) {
  const bool agent_kind = std::ranges::find(kOriginPermissions, kind) != kOriginPermissions.end();
  return agent_kind && is_origin_url(origin, requester) ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                        : COREWEBVIEW2_PERMISSION_STATE_DENY;
}

} // namespace tovanel::shell::win32
