#include "host/shell/windows/permission_policy.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "host/shell/windows/webview_policy.hpp"

namespace tovanel::shell::win32 {
namespace {

constexpr auto kAllow = COREWEBVIEW2_PERMISSION_STATE_ALLOW;
constexpr auto kDeny = COREWEBVIEW2_PERMISSION_STATE_DENY;

struct Case {
  COREWEBVIEW2_PERMISSION_KIND kind;
  std::string_view requester;
  COREWEBVIEW2_PERMISSION_STATE answer;
};

TEST(PermissionPolicy, TheConsolesOriginAloneReachesTheLocalNetworkAndLoopback) {
  const Case cases[] = {
      // The console's page, however the runtime writes its origin.
      {kLoopbackNetworkPermission, "http://tovanel.localhost/index.html", kAllow},
      {kLoopbackNetworkPermission, "http://tovanel.localhost/", kAllow},
      {kLoopbackNetworkPermission, "http://tovanel.localhost", kAllow},
      {kLocalNetworkPermission, "http://tovanel.localhost/", kAllow},
      {kLocalNetworkPermission, "http://tovanel.localhost/index.html#/dashboard", kAllow},
      // Origins that only look like it.
      {kLoopbackNetworkPermission, "http://tovanel.localhost.example/", kDeny},
      {kLoopbackNetworkPermission, "http://tovanel.localhost:8080/", kDeny},
      {kLoopbackNetworkPermission, "https://tovanel.localhost/", kDeny},
      {kLocalNetworkPermission, "tovanel://localhost/", kDeny},
      // Any other origin, or none.
      {kLoopbackNetworkPermission, "http://127.0.0.1:9000/", kDeny},
      {kLocalNetworkPermission, "http://192.168.1.20:9000/", kDeny},
      {kLocalNetworkPermission, "https://example.test/", kDeny},
      {kLoopbackNetworkPermission, "", kDeny},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permission_answer(kWebViewOrigin, c.kind, c.requester), c.answer)
        << c.kind << " " << c.requester;
  }
}

TEST(PermissionPolicy, EveryOtherKindIsDeniedEvenToTheConsole) {
  // Every kind this SDK names, and a value a later runtime may add.
  for (int kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
       kind <= kLoopbackNetworkPermission + 1; ++kind) {
    const auto k = static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind);
    if (k == kLoopbackNetworkPermission || k == kLocalNetworkPermission) {
      continue;
    }
    EXPECT_EQ(permission_answer(kWebViewOrigin, k, "http://tovanel.localhost/index.html"), kDeny)
        << kind;
  }
}

} // namespace
} // namespace tovanel::shell::win32
