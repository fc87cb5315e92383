// Test tool: watches the frames an X window shows from the moment it maps.
//
//   frame_watch TITLE RED GREEN BLUE SECONDS
//
// Waits for a top-level window named TITLE, then for SECONDS reads its
// pixels as often as the X server gives them and prints one line a frame:
// "frame MS NEAR R,G,B", MS since the window was first seen viewable, NEAR
// the share of its pixels within a small distance of RED,GREEN,BLUE, and
// R,G,B the pixel at its centre. Ends with 1 when no such window appears.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNear = 24; // per channel: anti-aliasing and dithering stay near

int ignore_errors(Display*, XErrorEvent*) {
  return 0; // a window that goes away between two calls is no failure here
}

std::optional<Window> find_named(Display* display, Window parent, const std::string& title,
                                 int depth) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) {
        found = children[i];
      }
      XFree(name);
    }
    if (!found && depth > 0) {
      found = find_named(display, children[i], title, depth - 1);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

unsigned channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) {
    return 0;
  }
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) {
    ++shift;
  }
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  return static_cast<unsigned>(value * 255 / top);
}

struct Rgb {
  unsigned red, green, blue;
};

Rgb colour_of(const XImage* image, unsigned long pixel) {
  return {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
          channel(pixel, image->blue_mask)};
}

bool near(Rgb a, Rgb b) {
  return std::abs(static_cast<int>(a.red) - static_cast<int>(b.red)) <= kNear &&
         std::abs(static_cast<int>(a.green) - static_cast<int>(b.green)) <= kNear &&
         std::abs(static_cast<int>(a.blue) - static_cast<int>(b.blue)) <= kNear;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s TITLE RED GREEN BLUE SECONDS\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  const Rgb wanted{static_cast<unsigned>(std::atoi(argv[2])),
                   static_cast<unsigned>(std::atoi(argv[3])),
                   static_cast<unsigned>(std::atoi(argv[4]))};
  const auto watch = std::chrono::milliseconds(static_cast<long>(std::atof(argv[5]) * 1000));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "frame_watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(&ignore_errors);
  const Window root = DefaultRootWindow(display);

  std::optional<Window> window;
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!(window = find_named(display, root, title, 2))) {
    if (Clock::now() > give_up) {
      std::fprintf(stderr, "frame_watch: no window named \"%s\"\n", title.c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::optional<Clock::time_point> mapped;
  while (!mapped || Clock::now() - *mapped < watch) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, *window, &attributes) == 0) {
      break; // the window is gone
    }
    if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) {
      if (mapped) {
        break;
      }
      continue;
    }
    if (!mapped) {
      mapped = Clock::now();
    }
    XImage* image = XGetImage(display, *window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
      continue;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *mapped).count();
    long close = 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        close += near(colour_of(image, XGetPixel(image, x, y)), wanted) ? 1 : 0;
      }
    }
    const Rgb centre = colour_of(image, XGetPixel(image, image->width / 2, image->height / 2));
    const double share = static_cast<double>(close) /
                         (static_cast<double>(image->width) * static_cast<double>(image->height));
    std::printf("frame %lld %.4f %u,%u,%u\n", static_cast<long long>(ms), share, centre.red,
                centre.green, centre.blue);
    std::fflush(stdout);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return 0;
}
