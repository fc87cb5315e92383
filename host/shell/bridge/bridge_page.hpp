#pragma once
// The browser bridge's side of the page: the script that gives a browser tab
// the host's postMessage call, and the event-stream frames that carry the
// host's scripts back to it.
#include <string>
#include <string_view>

namespace tovanel::shell {

/// The bridge's own paths all lie below this one, the path of its cookie.
inline constexpr std::string_view kBridgePathPrefix = "/__tovanel";
inline constexpr std::string_view kBridgeCommandPath = "/__tovanel/command";
inline constexpr std::string_view kBridgeEventsPath = "/__tovanel/events";
inline constexpr std::string_view kBridgeTokenPath = "/__tovanel/token";
inline constexpr std::string_view kBridgeTokenHeader = "X-Tovanel-Token";

/// The page script: keeps a tab id in sessionStorage (so a reply that comes
/// back after a reload still reaches the tab), fetches the token, posts
/// command messages one at a time with it, and runs every script the bridge
/// sends on the tab's event stream.
std::string bridge_shim_script();

/// `html` with `script` placed as the first element of its head (or at the
/// very start when it has no head tag), so it runs before the page's scripts.
std::string with_script(std::string_view html, std::string_view script);

/// One server-sent event whose data is `script`.
std::string event_frame(std::string_view script);

} // namespace tovanel::shell
