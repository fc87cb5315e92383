#include <windows.h>

#include <cwctype>
#include <functional>
#include <string>

#include "host/shell/folder_lock.hpp"

namespace tovanel::shell {
namespace {

// A named mutex of this user's session stands for the folder: a folder
// handle cannot be locked, and one opened without sharing would also block
// the renames inside it. Names allow no "\", so the path's hash names it.
HANDLE folder_mutex(const std::filesystem::path& folder) {
  std::wstring key = std::filesystem::absolute(folder).lexically_normal().wstring();
  for (wchar_t& c : key) {
    c = static_cast<wchar_t>(std::towlower(c)); // Windows paths ignore case
  }
  const std::wstring name =
      L"Local\\TovanelAgentFolder-" + std::to_wstring(std::hash<std::wstring>{}(key));
  return ::CreateMutexW(nullptr, FALSE, name.c_str());
}

} // namespace

FolderLock::FolderLock(const std::filesystem::path& folder)
    : handle_(reinterpret_cast<std::intptr_t>(folder_mutex(folder))) {
  if (handle_) {
    // WAIT_ABANDONED (an earlier holder ended without releasing) owns it too.
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle_.get()), INFINITE);
  }
}

void FolderLock::unlock(std::intptr_t handle) noexcept {
  ::ReleaseMutex(reinterpret_cast<HANDLE>(handle));
  ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::intptr_t FolderLock::no_handle() noexcept {
  return 0;
}

} // namespace tovanel::shell
