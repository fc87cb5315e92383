#pragma once
// The colour under the console's page: the window and its web view show it
// from the moment the window maps until the page paints, so a start never
// flashes another colour. It is the page's own background (ui/style/app.css,
// :root), which a test holds to this value.
#include <cstdint>

namespace tovanel::config {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kPageBackground{47, 47, 47};

} // namespace tovanel::config
