#include "host/shell/folder_lock.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cwctype>
#include <thread>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

// Two starts of the program take turns on the data folder, however its path
// is spelt (Windows paths ignore case).
TEST(FolderLockWindows, ASecondHolderWaitsForTheFirst) {
  const auto folder = std::filesystem::temp_directory_path() / "tovanel-folder-lock-test";
  std::filesystem::create_directories(folder);
  std::atomic<bool> second_holds{false};
  std::thread second;
  {
    const FolderLock first(folder);
    second = std::thread([&] {
      std::wstring other = folder.wstring();
      for (wchar_t& c : other) {
        c = static_cast<wchar_t>(::towupper(c));
      }
      const FolderLock lock{std::filesystem::path(other)};
      second_holds = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(second_holds);
  }
  second.join();
  EXPECT_TRUE(second_holds);
  std::filesystem::remove(folder);
}

} // namespace
} // namespace tovanel::shell
