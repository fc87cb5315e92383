#pragma once
// What the window answers when the page asks for a browser permission, and
// the permissions it sets for its own origin before the page loads.
#include <array>
#include <string_view>

#include "WebView2.h"

namespace tovanel::shell::win32 {

// Local Network Access kinds, newer than the SDK built against here: their
// values are those of COREWEBVIEW2_PERMISSION_KIND (CoreWebView2PermissionKind
// reference, WebView2 SDK 1.0.4402.50, runtime 159). A runtime before them
// never raises them.
inline constexpr auto kLocalNetworkPermission = static_cast<COREWEBVIEW2_PERMISSION_KIND>(13);
inline constexpr auto kLoopbackNetworkPermission = static_cast<COREWEBVIEW2_PERMISSION_KIND>(14);

/// The kinds the console's own origin is given: the page reaches its Agent
/// on this machine (loopback) or, by a dotted IPv4 address, on the LAN.
inline constexpr std::array kOriginPermissions{kLoopbackNetworkPermission, kLocalNetworkPermission};

/// The answer to a permission request of `kind` from the content at
/// `requester` (the URI the runtime gives). Only the console's origin
/// `origin` gets the kinds of kOriginPermissions; every other kind, and every
/// kind for any other origin, is denied, never left to the browser's default
/// (which would put a prompt in front of the till's user). The console needs
/// no camera, microphone, location, clipboard reading, notifications or file
/// access, as on Linux.
COREWEBVIEW2_PERMISSION_STATE permission_answer(std::string_view origin,
                                                COREWEBVIEW2_PERMISSION_KIND kind,
                                                std::string_view requester);

} // namespace tovanel::shell::win32
