#pragma once
// Keeps the Files facility inside the application's local data folder.
#include <filesystem>
#include <span>
#include <string_view>

#include "host/common/result.hpp"

namespace tovanel::facilities {

/// An entry the scope admitted: its real path and the scope's real root,
/// from which the Files calls open it (file_calls.hpp).
struct ScopedEntry {
  std::filesystem::path root;
  std::filesystem::path path; // inside `root`, or `root` itself
};

enum class ScopeUse {
  Entry,       // a file or folder inside the data folder
  EntryOrRoot, // the same, or the data folder itself (listing, existence)
};

/// Resolves `requested` (absolute, or relative to `root`) to the real path it
/// names, symbolic links of the existing part followed and "." and ".."
/// applied, and admits it only when that path lies inside `root` (itself
/// resolved the same way). Text is taken literally: "%2e%2e" is a name, not
/// "..". A path that is, or lies inside, one of `excluded` (resolved the same
/// way) is refused too. Refusal text:
/// "path not allowed on the configured scope: {requested}".
Result<ScopedEntry> resolve_in_scope(const std::filesystem::path& root, std::string_view requested,
                                     ScopeUse use,
                                     std::span<const std::filesystem::path> excluded = {});

} // namespace tovanel::facilities
