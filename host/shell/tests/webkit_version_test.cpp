#include "host/shell/gtk/webkit_version.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace tovanel::shell {
namespace {

TEST(WebKitVersion, IsMajorMinorMicroOfWebKitGtk2) {
  const std::string version = webkit_version();
  EXPECT_TRUE(version.starts_with("2.")) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

} // namespace
} // namespace tovanel::shell
