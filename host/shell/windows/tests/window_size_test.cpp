#include "host/shell/windows/window_size.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

TEST(WindowSize, LogicalPixelsScaleWithTheMonitorsDpi) {
  const struct {
    PixelSize logical;
    UINT dpi;
    PixelSize physical;
  } cases[] = {
      {{800, 600}, 96, {800, 600}},   {{800, 600}, 120, {1000, 750}},
      {{800, 600}, 144, {1200, 900}}, {{800, 600}, 192, {1600, 1200}},
      {{800, 600}, 0, {800, 600}}, // no DPI known: the default
      {{3, 5}, 144, {5, 8}},       // 4.5 and 7.5 round to the nearest, up
      {{333, 1}, 120, {416, 1}},   // 416.25 and 1.25 round down
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physical_size(c.logical, c.dpi), c.physical)
        << c.logical.width << "x" << c.logical.height << " at " << c.dpi;
  }
}

// The frame goes around the scaled client area, and is drawn larger at a
// higher DPI (its borders and caption scale too).
TEST(WindowSize, TheFrameGoesAroundTheScaledClientArea) {
  const PixelSize inner{800, 600};
  PixelSize last_border{-1, -1};
  for (const UINT dpi : {96u, 120u, 144u, 192u}) {
    const PixelSize client = physical_size(inner, dpi);
    const PixelSize outer = window_size(inner, WS_OVERLAPPEDWINDOW, dpi);
    const PixelSize border{outer.width - client.width, outer.height - client.height};
    EXPECT_GT(border.height, 0) << dpi; // the caption at least
    EXPECT_GE(border.width, last_border.width) << dpi;
    EXPECT_GT(border.height, last_border.height) << dpi;
    last_border = border;
  }
  EXPECT_EQ(window_size(inner, WS_OVERLAPPEDWINDOW, 0),
            window_size(inner, WS_OVERLAPPEDWINDOW, 96));
}

} // namespace
} // namespace tovanel::shell::win32
