#pragma once
// From a request URL of the private origin to the keys of the asset table.
#include <string>
#include <string_view>

namespace tovanel::assets {

/// The requested path of a request URL: query and fragment cut off, the
/// origin and one trailing "/" removed, percent-decoded (invalid UTF-8 as
/// U+FFFD), the leading "/" removed; "index.html" when nothing is left.
std::string requested_path(std::string_view url, std::string_view origin);

/// The table key for a path: "/" in front, "/" and "\" both separators,
/// empty and "." segments dropped, ".." kept as written (keys never hold one,
/// so such a path simply misses); empty when no segment is left.
std::string asset_key(std::string_view path);

} // namespace tovanel::assets
