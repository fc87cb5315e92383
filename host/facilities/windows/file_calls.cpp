// The Files facility's calls on Windows. A name that is a link or junction
// (a name-surrogate reparse point) at the last component is opened as itself
// and refused, as O_NOFOLLOW refuses it on Linux; a handle whose final path
// is not the admitted one (a folder on the way became a junction or a link
// after the scope's check) is refused the same way, and a file it created
// there is removed again through the handle.
#include <windows.h>

#include <algorithm>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/windows/final_path.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

// ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack.
constexpr DWORD kStoppedOnSymlink = 681;

Error system_failure(std::string_view what, const fs::path& path, DWORD code) {
  return file_failure(what, path, system_error_text(code));
}

bool is_link(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

// Opens the admitted entry once, never what a link at its name points to,
// and only where the scope admitted it; both refusals fail with
// kStoppedOnSymlink. Everything after goes through the handle.
Result<FileOwner> open_admitted(std::string_view what, const ScopedEntry& entry, DWORD access,
                                DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const fs::path& path = entry.path;
  // A folder is shared for writing too (its files may change), never for deletion.
  const DWORD share =
      FILE_SHARE_READ | ((flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 ? FILE_SHARE_WRITE : 0);
  FileOwner h(::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                            flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    return system_failure(what, path, ::GetLastError());
  }
  const bool created = disposition == OPEN_ALWAYS && ::GetLastError() != ERROR_ALREADY_EXISTS;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return system_failure(what, path, ::GetLastError());
  }
  const auto final = handle_final_path(h.get());
  if (is_link(info.FileAttributes, info.ReparseTag) || !final ||
      !same_path(*final, path.native())) {
    if (created) {
      FILE_DISPOSITION_INFO remove{TRUE};
      ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &remove, sizeof remove);
    }
    return system_failure(what, path, kStoppedOnSymlink);
  }
  return h;
}

} // namespace

Result<FileBytes> read_file_bytes(const ScopedEntry& entry, std::size_t most) {
  const fs::path& path = entry.path;
  auto opened = open_admitted("failed to open file", entry, GENERIC_READ, OPEN_EXISTING);
  if (!opened) {
    return Error{opened.error()};
  }
  const FileOwner file = std::move(opened.value());
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) && static_cast<std::uint64_t>(size.QuadPart) > most) {
    return FileBytes{{}, true};
  }
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
      return system_failure("failed to read file", path, ::GetLastError());
    }
    if (n == 0) {
      return FileBytes{std::move(out), false};
    }
    if (out.size() + n > most) {
      return FileBytes{{}, true}; // it grew after the size was checked
    }
    out.append(buf, n);
  }
}

Result<void> write_file_bytes(const ScopedEntry& entry, std::string_view bytes) {
  const fs::path& path = entry.path;
  // Opened (or created) first and emptied only once it is known to be the
  // admitted file; DELETE to take back a file created in the wrong place.
  auto opened = open_admitted("failed to open file", entry, GENERIC_WRITE | DELETE, OPEN_ALWAYS);
  if (!opened) {
    return Error{opened.error()};
  }
  const FileOwner file = std::move(opened.value());
  if (!::SetEndOfFile(file.get())) {
    return system_failure("failed to write file", path, ::GetLastError());
  }
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file.get(), bytes.data(), chunk, &n, nullptr)) {
      return system_failure("failed to write file", path, ::GetLastError());
    }
    bytes.remove_prefix(n);
  }
  return {};
}

Result<std::vector<FolderEntry>> list_folder(const ScopedEntry& entry) {
  const fs::path& folder = entry.path;
  // Held while the folder is listed, without FILE_SHARE_DELETE, so that the
  // folder checked cannot be renamed or removed meanwhile; the listing goes by
  // its path, as Win32 lists no folder by handle with the entries' link tags.
  auto held = open_admitted("failed to read folder", entry, FILE_LIST_DIRECTORY, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS);
  if (!held) {
    return Error{held.error()};
  }
  WIN32_FIND_DATAW found{};
  const fs::path pattern = folder / L"*";
  const SearchOwner search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                              FindExSearchNameMatch, nullptr, 0));
  if (!search) {
    return system_failure("failed to read folder", folder, ::GetLastError());
  }
  std::vector<FolderEntry> entries;
  DWORD error = ERROR_SUCCESS;
  for (bool more = true; more;) {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") {
      const bool link = is_link(found.dwFileAttributes, found.dwReserved0);
      const bool directory = !link && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entries.push_back(
          {to_utf8(name), path_text(folder / name), directory, !link && !directory, link});
    }
    if (!::FindNextFileW(search.get(), &found)) {
      more = false;
      error = ::GetLastError();
    }
  }
  if (error != ERROR_NO_MORE_FILES) {
    return system_failure("failed to read folder", folder, error);
  }
  return entries;
}

bool entry_exists(const ScopedEntry& entry) {
  // The attributes of the name itself: a link is not followed. An entry
  // reached only through a folder that became a link is not in the scope.
  if (::GetFileAttributesW(entry.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const FileOwner h(
      ::CreateFileW(entry.path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const auto final = h ? handle_final_path(h.get()) : std::nullopt;
  return !h || (final && same_path(*final, entry.path.native()));
}

} // namespace tovanel::facilities
