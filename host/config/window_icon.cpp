/*
 * Builds the icon's bytes into the program and hands out a view of that constant array, which
 * callers never free.
 */
#include "host/config/window_icon.hpp"

#include <array>

namespace tovanel::config {
namespace {

constexpr std::array<std::uint8_t, kWindowIconSize* kWindowIconSize* 4> kIcon = {
#include "host/config/default_window_icon.inc"
};

} // namespace

std::span<const std::uint8_t, kWindowIconSize * kWindowIconSize * 4> default_window_icon() {
  return kIcon;
}

} // namespace tovanel::config
