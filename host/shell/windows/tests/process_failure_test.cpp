#include "host/shell/windows/process_failure.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

TEST(ProcessFailure, OnlyTheBrowserOrThePagesOwnProcessEndsTheRun) {
  const std::pair<COREWEBVIEW2_PROCESS_FAILED_KIND, std::optional<std::string>> cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
       "the web view's browser process ended"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, "the web view's process crashed"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, std::nullopt},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, std::nullopt},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, std::nullopt},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, std::nullopt},
  };
  for (const auto& [kind, ending] : cases) {
    EXPECT_EQ(run_ending_failure(kind), ending) << kind;
  }
}

} // namespace
} // namespace tovanel::shell::win32
