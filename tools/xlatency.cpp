// Times how long a window takes to answer real X input: sends one input through the XTEST
// extension (the path a person's keys and clicks take), then reads a box of the window from
// the X server until its pixels differ from what they were just before, and prints the
// milliseconds in between. The benchmarks and window tests use it where the answer must be
// seen within a frame: a capture through xwd takes longer than that.
//
//   zavo-xlatency [-t SECONDS] WINDOW X Y WIDTH HEIGHT ACTION
//   ACTION: key KEYSYM | tap X Y | move X Y     (X Y of an action: in the window)
//
// Exit status 0 with the time on standard output, 1 when the box did not change in time (the
// default limit is 2 s), 64 for a bad command line or a missing X server or extension.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Box {
  int x, y, width, height;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "zavo-xlatency: %s\nusage: zavo-xlatency [-t SECONDS] WINDOW X Y WIDTH HEIGHT "
               "key KEYSYM | tap X Y | move X Y\n",
               why);
  std::exit(64);
}

int number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  if (!*text || *end) usage("not a number");
  return static_cast<int>(value);
}

// The box's pixels as the server has them now; empty when the window cannot be read.
std::vector<unsigned long> pixelsOf(Display* display, Window window, const Box& box) {
  std::vector<unsigned long> pixels;
  XImage* image =
      XGetImage(display, window, box.x, box.y, box.width, box.height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(box.width) * box.height);
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// An action's point, from the window's own pixels to the screen's.
void toScreen(Display* display, Window window, int x, int y, int& screenX, int& screenY) {
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY,
                        &child);
}

void send(Display* display, Window window, char** action, int count) {
  const std::string what = action[0];
  if (what == "key" && count == 2) {
    const KeySym symbol = XStringToKeysym(action[1]);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) usage("no such key");
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  } else if ((what == "tap" || what == "move") && count == 3) {
    int x = 0, y = 0;
    toScreen(display, window, number(action[1]), number(action[2]), x, y);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    if (what == "tap") {
      // Press and release together, as a touchpad's tap comes.
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
  } else {
    usage("unknown action");
  }
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  double limit = 2.0;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-t") == 0) {
    limit = std::atof(argv[2]);
    first = 3;
  }
  if (argc - first < 7) usage("too few arguments");
  Display* display = XOpenDisplay(nullptr);
  if (!display) usage("no X display");
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) usage("no XTEST extension");
  const Window window = static_cast<Window>(std::strtoul(argv[first], nullptr, 0));
  const Box box{number(argv[first + 1]), number(argv[first + 2]), number(argv[first + 3]),
                number(argv[first + 4])};
  const std::vector<unsigned long> before = pixelsOf(display, window, box);
  if (before.empty()) usage("cannot read the window");

  using Clock = std::chrono::steady_clock;
  const Clock::time_point sent = Clock::now();
  send(display, window, argv + first + 5, argc - first - 5);
  for (;;) {
    const std::vector<unsigned long> now = pixelsOf(display, window, box);
    const double elapsed = std::chrono::duration<double>(Clock::now() - sent).count();
    if (!now.empty() && now != before) {
      std::printf("%.2f\n", elapsed * 1000);
      return 0;
    }
    if (elapsed > limit) {
      std::fprintf(stderr, "zavo-xlatency: no change within %.1f s\n", limit);
      return 1;
    }
    // A read is a round trip to the server, which also draws the window: reading back to back
    // would slow what is measured.
    usleep(250);
  }
}
