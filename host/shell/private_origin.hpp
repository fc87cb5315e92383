#pragma once
// The private origin the window loads the console from. Local storage (the
// stored Agent address) is keyed by it, so it must never change.
#include <string>
#include <string_view>

namespace tovanel::shell {

inline constexpr std::string_view kPrivateScheme = "tovanel";
inline constexpr std::string_view kPrivateOrigin = "tovanel://localhost";

// Each window backend has its own origin (the WebView2 window's is plain http);
// these take it as `origin`, e.g. kPrivateOrigin.

/// The address of the embedded page `page` (e.g. "index.html" gives
/// "tovanel://localhost/index.html"). The page is named as it is: the
/// interface's router takes "/index.html" for its start route.
std::string origin_page_url(std::string_view origin, std::string_view page);

/// True for an address of `origin` (the origin itself or anything below it);
/// "tovanel://localhost.example/" or "tovanel://localhost:1/" are not.
bool is_origin_url(std::string_view origin, std::string_view url);

} // namespace tovanel::shell
