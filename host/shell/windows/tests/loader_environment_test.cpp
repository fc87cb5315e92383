// The program's own environment as the WebView2 loader finds it.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "host/shell/windows/loader_environment.hpp"

namespace {

using tovanel::shell::default_background_text;
using tovanel::shell::kLoaderOverrides;
using tovanel::shell::prepare_loader_environment;

std::optional<std::wstring> variable(const wchar_t* name) {
  wchar_t value[256];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 256);
  if (n == 0 || n >= 256) {
    return std::nullopt;
  }
  return std::wstring(value, n);
}

TEST(DefaultBackgroundText, IsOpaqueAarrggbbInHex) {
  const struct {
    tovanel::config::Rgb colour;
    const wchar_t* text;
  } cases[] = {
      {{47, 47, 47}, L"FF2F2F2F"},
      {{1, 2, 255}, L"FF0102FF"}, // red first, each byte two digits
      {{0, 0, 0}, L"FF000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(default_background_text(c.colour), c.text);
  }
}

class LoaderEnvironment : public testing::Test {
protected:
  void SetUp() override {
    for (const wchar_t* name : kLoaderOverrides) {
      ::SetEnvironmentVariableW(name, L"set by the user");
    }
    ::SetEnvironmentVariableW(L"TOVANEL_UNRELATED", L"kept");
  }
  void TearDown() override {
    for (const wchar_t* name : kLoaderOverrides) {
      ::SetEnvironmentVariableW(name, nullptr);
    }
    ::SetEnvironmentVariableW(L"TOVANEL_UNRELATED", nullptr);
    ::SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", nullptr);
  }
};

TEST_F(LoaderEnvironment, TheShippedProgramRemovesEveryOverride) {
  prepare_loader_environment({47, 47, 47}, false);
  for (const wchar_t* name : kLoaderOverrides) {
    EXPECT_EQ(variable(name), std::nullopt) << name;
  }
  EXPECT_EQ(variable(L"TOVANEL_UNRELATED"), L"kept");
  EXPECT_EQ(variable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR"), L"FF2F2F2F");
}

TEST_F(LoaderEnvironment, ADeveloperBuildKeepsThemAndStillSetsTheBackground) {
  ::SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"FFFFFFFF");
  prepare_loader_environment({47, 47, 47}, true);
  for (const wchar_t* name : kLoaderOverrides) {
    EXPECT_EQ(variable(name), L"set by the user");
  }
  EXPECT_EQ(variable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR"), L"FF2F2F2F");
}

} // namespace
