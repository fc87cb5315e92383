// The Win32 window's state as the Window facility reports it, decided from
// the facts that Win32 gives.
#include "host/shell/windows/window_state.hpp"

#include <gtest/gtest.h>

namespace tovanel::shell::win32 {
namespace {

// The console's window: 800 x 600 inside a frame, on a 1920 x 1080 monitor at 144 DPI.
WindowFacts console_window() {
  WindowFacts facts;
  facts.outer = {100, 50, 916, 689};
  facts.client = {0, 0, 800, 600};
  facts.client_origin = {108, 81};
  facts.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  facts.visible = true;
  facts.monitor = {0, 0, 1920, 1080};
  facts.dpi = 144;
  return facts;
}

TEST(Win32WindowState, FromTheWindowsFacts) {
  const facilities::WindowState s = window_state_of(console_window());
  EXPECT_EQ(s.outer_position.x, 100);
  EXPECT_EQ(s.outer_position.y, 50);
  EXPECT_EQ(s.outer_size.width, 816);
  EXPECT_EQ(s.outer_size.height, 639);
  EXPECT_EQ(s.inner_position.x, 108);
  EXPECT_EQ(s.inner_position.y, 81);
  EXPECT_EQ(s.inner_size.width, 800);
  EXPECT_EQ(s.inner_size.height, 600);
  EXPECT_DOUBLE_EQ(s.scale_factor, 1.5);
  EXPECT_TRUE(s.decorated && s.resizable && s.visible);
  EXPECT_FALSE(s.maximized || s.fullscreen);
  EXPECT_FALSE(s.theme);
}

TEST(Win32WindowState, FlagsAndTheme) {
  struct Case {
    const char* what;
    void (*change)(WindowFacts&);
    bool decorated, resizable, maximized, fullscreen;
  };
  const Case cases[] = {
      {"not resizable", [](WindowFacts& f) { f.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX); }, true,
       false, false, false},
      {"maximized", [](WindowFacts& f) { f.zoomed = true; }, true, true, true, false},
      {"a border but no title bar", [](WindowFacts& f) { f.style = WS_POPUP | WS_BORDER; }, false,
       false, false, false},
      {"no caption, covering its monitor",
       [](WindowFacts& f) {
         f.style = WS_POPUP;
         f.outer = f.monitor;
       },
       false, false, false, true},
      {"a caption, covering its monitor", [](WindowFacts& f) { f.outer = f.monitor; }, true, true,
       false, false},
  };
  for (const Case& c : cases) {
    WindowFacts facts = console_window();
    c.change(facts);
    const facilities::WindowState s = window_state_of(facts);
    EXPECT_EQ(s.decorated, c.decorated) << c.what;
    EXPECT_EQ(s.resizable, c.resizable) << c.what;
    EXPECT_EQ(s.maximized, c.maximized) << c.what;
    EXPECT_EQ(s.fullscreen, c.fullscreen) << c.what;
  }

  WindowFacts facts = console_window();
  facts.apps_use_light_theme = 1;
  EXPECT_EQ(window_state_of(facts).theme, "light");
  facts.apps_use_light_theme = 0;
  EXPECT_EQ(window_state_of(facts).theme, "dark");
  facts.dpi = 0; // no monitor found
  EXPECT_DOUBLE_EQ(window_state_of(facts).scale_factor, 1.0);
}

TEST(Win32WindowState, Monitors) {
  const facilities::MonitorInfo m = monitor_of(L"\\\\.\\DISPLAY2", {-1280, 0, 0, 1024}, 120);
  EXPECT_EQ(m.name, "\\\\.\\DISPLAY2");
  EXPECT_EQ(m.position.x, -1280);
  EXPECT_EQ(m.size.width, 1280);
  EXPECT_EQ(m.size.height, 1024);
  EXPECT_DOUBLE_EQ(m.scale_factor, 1.25);
}

} // namespace
} // namespace tovanel::shell::win32
