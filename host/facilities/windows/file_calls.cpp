// The Files facility's calls on Windows. A name that is a link or junction
// (a name-surrogate reparse point) at the last component is opened as itself
// and refused, as O_NOFOLLOW refuses it on Linux.
#include <windows.h>

#include <algorithm>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/platform_paths.hpp"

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

// Opens the entry itself, never what a link at its name points to; a link
// fails with kStoppedOnSymlink.
Result<FileOwner> open_not_following(const fs::path& path, DWORD access, DWORD disposition) {
  FileOwner h(::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) {
    return system_failure("failed to open file", path, ::GetLastError());
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return system_failure("failed to open file", path, ::GetLastError());
  }
  if (is_link(info.FileAttributes, info.ReparseTag)) {
    return system_failure("failed to open file", path, kStoppedOnSymlink);
  }
  return h;
}

} // namespace

Result<std::string> read_file_bytes(const fs::path& path) {
  auto opened = open_not_following(path, GENERIC_READ, OPEN_EXISTING);
  if (!opened) {
    return Error{opened.error()};
  }
  const FileOwner file = std::move(opened.value());
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
      return system_failure("failed to read file", path, ::GetLastError());
    }
    if (n == 0) {
      return out;
    }
    out.append(buf, n);
  }
}

Result<void> write_file_bytes(const fs::path& path, std::string_view bytes) {
  // Opened (or created) first and emptied only once it is known to be no link.
  auto opened = open_not_following(path, GENERIC_WRITE, OPEN_ALWAYS);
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

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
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

bool entry_exists(const fs::path& path) {
  // The attributes of the name itself: a link is not followed.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace tovanel::facilities
