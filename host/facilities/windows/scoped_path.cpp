// The Files scope on Windows: the same contract as on Linux (scoped_path.hpp),
// decided on the final path that the system itself resolves, so that "..",
// either separator, short names, junctions and symbolic links all count for
// what they really open.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/facilities/scoped_path.hpp"
#include "host/facilities/windows/final_path.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

// The web view keeps its profile (cookies, local storage) in this subfolder
// of the data folder; the page may not read or change it.
constexpr std::wstring_view kWebViewProfileFolder = L"EBWebView";

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool is_drive_letter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Only two forms are taken: "C:\..." (either separator) and a plain relative
// path. UNC and device paths ("\\server\share", "\\?\", "\\.\"), paths from
// the root of the current drive ("\x"), drive-relative paths ("C:x") and
// alternate data streams ("file:stream") are refused before anything is opened.
bool is_taken_form(std::wstring_view p) {
  std::size_t colon_allowed_at = std::wstring_view::npos;
  if (p.size() >= 2 && p[1] == L':') {
    if (!is_drive_letter(p[0]) || p.size() < 3 || !is_separator(p[2])) {
      return false;
    }
    colon_allowed_at = 1;
  } else if (!p.empty() && is_separator(p[0])) {
    return false;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == L':' && i != colon_allowed_at) {
      return false;
    }
  }
  return true;
}

std::optional<std::wstring> full_path(const std::wstring& path) {
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) {
    return std::nullopt;
  }
  std::wstring out(n, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  if (written == 0 || written >= n) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

HANDLE open_entry(const std::wstring& path, DWORD extra_flags) {
  return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | extra_flags, nullptr);
}

// The final path of `full` (a full path from GetFullPathNameW): the longest
// part that exists, opened with every link and junction followed, plus the
// part that does not exist yet. Nothing when an entry cannot be examined, or
// when a name on the way is a link whose target is missing (writing through
// it would create a file wherever it points).
std::optional<std::wstring> final_path(const std::wstring& full) {
  std::wstring existing = full;
  std::wstring rest;
  for (;;) {
    const FileOwner h(open_entry(existing, 0));
    if (h) {
      const auto out = handle_final_path(h.get());
      if (!out) {
        return std::nullopt;
      }
      return *out + rest;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return std::nullopt;
    }
    if (const FileOwner link(open_entry(existing, FILE_FLAG_OPEN_REPARSE_POINT)); link) {
      return std::nullopt; // the name exists, but what it points to does not
    }
    const auto cut = existing.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut < 3) {
      return std::nullopt; // not even the drive's root exists
    }
    rest.insert(0, existing, cut);
    existing.resize(cut);
  }
}

} // namespace

Result<ScopedEntry> resolve_in_scope(const fs::path& root, std::string_view requested, ScopeUse use,
                                     std::span<const fs::path> excluded) {
  const Error refused{"path not allowed on the configured scope: " + std::string(requested)};
  if (requested.empty() || requested.find('\0') != std::string_view::npos) {
    return refused;
  }
  const auto wide = to_wide(requested);
  if (!wide || !is_taken_form(*wide)) {
    return refused;
  }
  const auto root_full = full_path(root.wstring());
  const auto root_final = root_full ? final_path(*root_full) : std::nullopt;
  if (!root_final) {
    return refused;
  }
  const bool relative = !(wide->size() >= 2 && (*wide)[1] == L':');
  const auto full = full_path(relative ? *root_full + L"\\" + *wide : *wide);
  const auto real = full ? final_path(*full) : std::nullopt;
  if (!real) {
    return refused;
  }

  const auto root_parts = path_components(*root_final);
  const auto parts = path_components(*real);
  if (!starts_with_parts(parts, root_parts)) {
    return refused;
  }
  if (parts.size() == root_parts.size()) {
    return use == ScopeUse::EntryOrRoot
               ? Result<ScopedEntry>(ScopedEntry{fs::path(*root_final), fs::path(*real)})
               : refused;
  }
  if (same_path(parts[root_parts.size()], kWebViewProfileFolder)) {
    return refused;
  }
  for (const fs::path& out : excluded) {
    const auto out_full = full_path(out.wstring());
    const auto out_final = out_full ? final_path(*out_full) : std::nullopt;
    if (!out_final || starts_with_parts(parts, path_components(*out_final))) {
      return refused;
    }
  }
  return ScopedEntry{fs::path(*root_final), fs::path(*real)};
}

} // namespace tovanel::facilities
