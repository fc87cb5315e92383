#pragma once
// An exclusive lock on a folder while it lives, shared by every program of
// this user that asks for the same folder: two windows started together take
// turns moving the web view's profile.
#include <cstdint>
#include <filesystem>

namespace tovanel::shell {

class FolderLock {
public:
  /// Waits until no other holder is left. A lock that cannot be made is
  /// skipped (the folder is then not locked), never an error.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  std::intptr_t handle_; // the platform's handle; -1 or 0 when none
};

} // namespace tovanel::shell
