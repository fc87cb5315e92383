/*
 * Finds the user's standard folders through the Windows shell and temp-path calls, and converts
 * between paths and UTF-8 text. A folder that cannot be found comes back as an empty path, so
 * callers of user_folder() have to check for that.
 */
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "host/common/utf8.hpp"
#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/facilities/platform_paths.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

fs::path known_folder(REFKNOWNFOLDERID id) {
  TaskMemory<wchar_t> folder; // to be freed even when the call fails
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, folder.put()))) {
    return folder.get();
  }
  return {};
}

fs::path temp_folder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  // On success the count leaves out the terminator; when the buffer is too small it is the size
  // needed, so a larger value means the buffer holds no usable path.
  if (n == 0 || n > MAX_PATH) {
    return {};
  }
  std::wstring out(buffer, n);
  // "C:\Temp\" names the folder "C:\Temp"; a drive's root keeps its separator.
  while (out.size() > 3 && out.back() == L'\\') {
    out.pop_back();
  }
  return out;
}

} // namespace

fs::path user_folder(UserFolder which) {
  switch (which) {
  case UserFolder::Home:
    return known_folder(FOLDERID_Profile);
  case UserFolder::Temp:
    return temp_folder();
  case UserFolder::Data:
  case UserFolder::Config:
    return known_folder(FOLDERID_RoamingAppData);
  case UserFolder::LocalData:
  case UserFolder::Cache:
    return known_folder(FOLDERID_LocalAppData);
  case UserFolder::Desktop:
    return known_folder(FOLDERID_Desktop);
  case UserFolder::Document:
    return known_folder(FOLDERID_Documents);
  case UserFolder::Download:
    return known_folder(FOLDERID_Downloads);
  }
  // Reached only by a value outside the listed enumerators.
  return {};
}

std::string path_text(const fs::path& path) {
  return to_utf8(path.native());
}

fs::path path_from_text(std::string_view text) {
  // Invalid UTF-8 is replaced before widening; if the conversion still fails, the path is empty.
  return fs::path(to_wide(replace_invalid_utf8(text)).value_or(std::wstring()));
}

} // namespace tovanel::facilities
