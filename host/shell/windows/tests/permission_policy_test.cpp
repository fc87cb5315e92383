#include "host/shell/windows/permission_policy.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

TEST(PermissionPolicy, EveryKindIsDeniedIncludingOnesNotYetKnown) {
  // Every kind this runtime names, and a value a later runtime may add.
  for (int kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
       kind <= COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT + 1; ++kind) {
    EXPECT_EQ(permission_answer(static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind)),
              COREWEBVIEW2_PERMISSION_STATE_DENY)
        << kind;
  }
}

} // namespace
} // namespace tovanel::shell::win32
