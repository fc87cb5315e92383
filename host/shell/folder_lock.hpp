#pragma once
// An exclusive lock on a folder while it lives, shared by every program of
// this user that asks for the same folder: two windows started together take
// turns moving the web view's profile.
#include <cstdint>
#include <filesystem>

#include "host/common/owner.hpp"

namespace tovanel::shell {

class FolderLock {
public:
  /// Waits until no other holder is left. A lock that cannot be made is
  /// skipped (the folder is then not locked), never an error.
  explicit FolderLock(const std::filesystem::path& folder);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  // The platform's handle: unlocked and closed when it goes.
  static void unlock(std::intptr_t handle) noexcept;
  static std::intptr_t no_handle() noexcept; // -1 or 0
  Owner<std::intptr_t, &FolderLock::unlock, &FolderLock::no_handle> handle_;
};

} // namespace tovanel::shell
