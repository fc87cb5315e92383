#pragma once
// Paths as Windows itself resolves and compares them, for the Files scope and
// its calls: the final path of an open handle (every link and junction on the
// way followed) and the comparison of names, case-insensitive as the file
// system compares them.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovanel::facilities {

/// The handle's final path in the drive form ("C:\x", no trailing separator);
/// a network path keeps its "\\?\UNC\" form, never inside a drive's folder.
std::optional<std::wstring> handle_final_path(HANDLE handle);

/// The names of a path, separators of either kind dropped.
std::vector<std::wstring_view> path_components(std::wstring_view path);

/// True when `parts` begins with every one of `prefix`.
bool starts_with_parts(const std::vector<std::wstring_view>& parts,
                       const std::vector<std::wstring_view>& prefix);

/// True when both name the same path, name by name.
bool same_path(std::wstring_view a, std::wstring_view b);

} // namespace tovanel::facilities
