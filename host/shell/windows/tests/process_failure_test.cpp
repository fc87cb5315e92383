#include "host/shell/windows/process_failure.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

TEST(ProcessFailure, OnlyThePagesOwnProcessIsRecoveredAndTheBrowsersEndsTheRun) {
  const std::pair<COREWEBVIEW2_PROCESS_FAILED_KIND, WebViewFailure> cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, WebViewFailure::browser_gone},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, WebViewFailure::page_gone},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
       WebViewFailure::page_unresponsive},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, WebViewFailure::other},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, WebViewFailure::other},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, WebViewFailure::other},
  };
  for (const auto& [kind, failure] : cases) {
    EXPECT_EQ(webview_failure(kind), failure) << kind;
  }
}

TEST(ProcessFailure, APageOutOfMemoryIsToldApartFromACrash) {
  const std::pair<COREWEBVIEW2_PROCESS_FAILED_REASON, PageProcessEnd> cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY, PageProcessEnd::out_of_memory},
      {COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED, PageProcessEnd::crashed},
      {COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED, PageProcessEnd::crashed},
      {COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED, PageProcessEnd::crashed},
  };
  for (const auto& [reason, end] : cases) {
    EXPECT_EQ(page_process_end(reason), end) << reason;
  }
}

} // namespace
} // namespace tovanel::shell::win32
