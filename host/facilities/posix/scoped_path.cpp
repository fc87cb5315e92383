#include "host/facilities/scoped_path.hpp"

#include <algorithm>
#include <system_error>

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (c == candidate.end() || *r != *c) {
      return false;
    }
  }
  return c != candidate.end();
}

} // namespace

Result<ScopedEntry> resolve_in_scope(const fs::path& root, std::string_view requested, ScopeUse use,
                                     std::span<const fs::path> excluded) {
  const Error refused{"path not allowed on the configured scope: " + std::string(requested)};
  // A NUL would cut the path short at the system call.
  if (requested.empty() || requested.find('\0') != std::string_view::npos) {
    return refused;
  }
  std::error_code ec;
  const fs::path real_root = fs::weakly_canonical(root, ec);
  if (ec || !real_root.is_absolute()) {
    return refused;
  }
  fs::path candidate(requested);
  if (candidate.is_relative()) {
    candidate = real_root / candidate;
  }
  fs::path real = fs::weakly_canonical(candidate, ec);
  if (ec) {
    return refused;
  }
  // "dir/" and "dir" name the same entry.
  if (!real.has_filename() && real.has_parent_path() && real != real.root_path()) {
    real = real.parent_path();
  }
  if (!inside(real_root, real) && !(use == ScopeUse::EntryOrRoot && real == real_root)) {
    return refused;
  }
  for (const fs::path& out : excluded) {
    const fs::path real_out = fs::weakly_canonical(out, ec);
    if (ec || real == real_out || inside(real_out, real)) {
      return refused;
    }
  }
  return ScopedEntry{real_root, real};
}

} // namespace tovanel::facilities
