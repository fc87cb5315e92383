// first-paint-probe: starts a program and tells how long after its start a text
// shows in its window, judged from outside by the pixels the X server holds, so
// the program under test needs no change and every program is timed the same way.
//
// The text counts as drawn once, inside the given region of the program's
// top-level window, enough pixels are light (the text) while most of the region
// has the page's background colour: a blank white, black or half-built window
// never counts.
//
//   first-paint-probe [options] -- PROGRAM [ARGS...]
//     --region X,Y,W,H     where the text is drawn, in window coordinates
//     --text-pixels N      light pixels that make the text (default 80)
//     --background R,G,B   the page's background colour (default 47,47,47)
//     --timeout-ms N       give up after this long (default 30000)
//     --log FILE           where the program's output goes (default: discarded)
//     --leave-running      print "pid N" and leave the program running
//
// Prints "window-ms T" (the window became viewable), "background-ms T" (the
// region first showed the page's background) and "first-paint-ms T", each from
// just before the program's fork, then stops the program unless told otherwise. Ends with 1 and a
// message on standard error when the text never shows, the program ends first, or the arguments are
// wrong.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Options {
  Region region;
  long text_pixels = 80;
  int background[3] = {47, 47, 47};
  long timeout_ms = 30000;
  std::string log = "/dev/null";
  bool leave_running = false;
  std::vector<char*> command; // null-terminated for execvp
};

int fail(const std::string& text) {
  std::fprintf(stderr, "first-paint-probe: %s\n", text.c_str());
  return 1;
}

// "a,b,c" into exactly `count` whole numbers of at least `minimum`.
bool numbers(const char* text, int count, int minimum, int* out) {
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || n < minimum || n > 100000) {
      return false;
    }
    out[i] = static_cast<int>(n);
    if (i + 1 < count && *end != ',') {
      return false;
    }
    text = end + (i + 1 < count ? 1 : 0);
  }
  return *text == '\0';
}

std::optional<Options> parse(int argc, char** argv, std::string& error) {
  Options o;
  bool have_region = false;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int n[4] = {};
    if (flag == "--leave-running") {
      o.leave_running = true;
      continue;
    }
    if (value == nullptr) {
      error = flag + " needs a value";
      return std::nullopt;
    }
    ++i;
    if (flag == "--region" && numbers(value, 4, 0, n) && n[2] > 0 && n[3] > 0) {
      o.region = {n[0], n[1], n[2], n[3]};
      have_region = true;
    } else if (flag == "--text-pixels" && numbers(value, 1, 1, n)) {
      o.text_pixels = n[0];
    } else if (flag == "--background" && numbers(value, 3, 0, n) && n[0] < 256 && n[1] < 256 &&
               n[2] < 256) {
      std::memcpy(o.background, n, sizeof o.background);
    } else if (flag == "--timeout-ms" && numbers(value, 1, 1, n)) {
      o.timeout_ms = n[0];
    } else if (flag == "--log") {
      o.log = value;
    } else {
      error = "bad option " + flag + " " + value;
      return std::nullopt;
    }
  }
  if (!have_region) {
    error = "--region X,Y,W,H is required";
    return std::nullopt;
  }
  for (++i; i < argc; ++i) {
    o.command.push_back(argv[i]);
  }
  if (o.command.empty()) {
    error = "no program given after --";
    return std::nullopt;
  }
  o.command.push_back(nullptr);
  return o;
}

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The window may vanish between two requests; its errors only mean "not yet".
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

pid_t start(const Options& o) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(o.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
      _exit(126);
    }
    execvp(o.command[0], o.command.data());
    _exit(127);
  }
  return pid;
}

std::optional<long> window_pid(Display* display, Window window, Atom net_wm_pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<long> pid;
  if (type == XA_CARDINAL && format == 32 && count == 1) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  XFree(data);
  return pid;
}

// The program's viewable top-level window (no window manager: a child of the root).
Window find_window(Display* display, pid_t pid, Atom net_wm_pid) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return None;
  }
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes{};
    if (window_pid(display, children[i], net_wm_pid) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

struct Reading {
  bool background = false; // most of the region has the page's background colour
  bool text = false;       // and enough light pixels stand on it
};

Reading read_region(Display* display, Window window, const Options& o) {
  const Region& r = o.region;
  XImage* image = XGetImage(display, window, r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  long light = 0, background = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      bool is_light = true, is_background = true;
      for (int c = 0; c < 3; ++c) {
        const int value = static_cast<int>(((pixel & masks[c]) >> shift_of(masks[c])) & 0xff);
        is_light = is_light && value >= 200;
        is_background = is_background && std::abs(value - o.background[c]) <= 8;
      }
      light += is_light;
      background += is_background;
    }
  }
  XDestroyImage(image);
  const long area = static_cast<long>(r.width) * r.height;
  const bool on_background = background * 10 >= area * 6;
  return {on_background, on_background && light >= o.text_pixels};
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      return;
    }
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse(argc, argv, error);
  if (!options) {
    return fail(error);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return fail("cannot open the X display");
  }
  XSetErrorHandler(&ignore_x_error);
  const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);

  const double started = now_ms();
  const pid_t pid = start(*options);
  if (pid < 0) {
    return fail(std::string("cannot start the program: ") + std::strerror(errno));
  }

  Window window = None;
  bool background_seen = false;
  for (;;) {
    // Taken before the pixels are read: the image shows the window as it was then.
    const double elapsed = now_ms() - started;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      XCloseDisplay(display);
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return fail("the program ended before the text showed (exit status " + std::to_string(code) +
                  ")");
    }
    if (elapsed > static_cast<double>(options->timeout_ms)) {
      stop(pid);
      XCloseDisplay(display);
      return fail(window == None ? "no window showed in time" : "the text did not show in time");
    }
    if (window == None) {
      window = find_window(display, pid, net_wm_pid);
      if (window != None) {
        std::printf("window-ms %.1f\n", elapsed);
      }
    }
    const Reading reading = window != None ? read_region(display, window, *options) : Reading{};
    if (reading.background && !background_seen) {
      background_seen = true;
      std::printf("background-ms %.1f\n", elapsed);
    }
    if (reading.text) {
      std::printf("first-paint-ms %.1f\n", elapsed);
      if (options->leave_running) {
        std::printf("pid %ld\n", static_cast<long>(pid));
      }
      std::fflush(stdout);
      if (!options->leave_running) {
        stop(pid);
      }
      XCloseDisplay(display);
      return 0;
    }
    usleep(2000);
  }
}
