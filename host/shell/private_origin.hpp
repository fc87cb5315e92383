#pragma once
// The private origin the window loads the console from. Local storage (the
// stored Agent address) is keyed by it, so it must never change.
#include <string>
#include <string_view>

namespace tovanel::shell {

inline constexpr std::string_view kPrivateScheme = "tovanel";
inline constexpr std::string_view kPrivateOrigin = "tovanel://localhost";

/// The address of the embedded page `start_page` (e.g. "index.html" gives
/// "tovanel://localhost/index.html"). The page is named as it is: the
/// interface's router takes "/index.html" for its start route.
std::string start_page_url(std::string_view start_page);

/// True for an address of the private origin (`origin` itself or anything
/// below it); "tovanel://localhost.example/" or "tovanel://localhost:1/" are not.
bool is_private_origin_url(std::string_view url);

} // namespace tovanel::shell
