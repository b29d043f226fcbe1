#include "console/backends/sdl/sdl_window.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <functional>
#include <vector>

namespace zavo {

namespace {

// How long the manager is given to take the window, give it back, or move it.
constexpr Uint32 kManagerMs = 1000;
constexpr Uint32 kMoveMs = 500;
constexpr Uint32 kLookMs = 10;

SDL_Rect displayBounds(SDL_Window* window) {
  SDL_Rect bounds{0, 0, 640, 480};
  const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  SDL_GetDisplayBounds(display, &bounds);
  return bounds;
}

bool inside(const SDL_Rect& outer, int x, int y, int width, int height) {
  return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.w &&
         y + height <= outer.y + outer.h;
}

// Looks at the server every few milliseconds until `done` holds or `ms` have passed.
bool waitUntil(Uint32 ms, const std::function<bool()>& done) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    if (done()) return true;
    if (SDL_GetTicks() - start >= ms) return false;
    SDL_Delay(kLookMs);
  }
}

#if defined(SDL_VIDEO_DRIVER_X11)

struct XWindow {
  Display* display = nullptr;
  ::Window window = 0;
  ::Window root = 0;
  int screen = 0;
};

XWindow xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  XWindow x{info.info.x11.display, info.info.x11.window, 0, 0};
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, x.window, &attributes)) return {};
  x.root = attributes.root;
  x.screen = XScreenNumberOfScreen(attributes.screen);
  return x;
}

int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

// A window named by another client (the manager's check window) may be gone by the time it is
// asked about; Xlib's own answer to that error would end the program.
class ErrorsIgnored {
 public:
  explicit ErrorsIgnored(Display* display) : display_(display) {
    XSync(display_, False);
    previous_ = XSetErrorHandler(ignoreError);
  }
  ~ErrorsIgnored() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorsIgnored(const ErrorsIgnored&) = delete;
  ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The 32-bit items of a window's property of the given type; none when it has no such one.
std::vector<unsigned long> propertyItems(const XWindow& x, ::Window of, const char* name,
                                         Atom type) {
  std::vector<unsigned long> items;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(x.display, name, False);
  if (XGetWindowProperty(x.display, of, property, 0, 4096, False, type, &actualType, &format,
                         &count, &after, &data) != Success) {
    return items;
  }
  if (data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// A manager runs when some client redirects the root window's children to itself.
bool managerRuns(const XWindow& x) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, x.root, &attributes)) return false;
  return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// The manager says it does full screen: its check window is alive (it names itself) and the
// full-screen state is among those it supports.
bool managerDoesFullScreen(const XWindow& x) {
  ErrorsIgnored quiet(x.display);
  const auto check = propertyItems(x, x.root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.size() != 1) return false;
  const auto itself = propertyItems(x, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (itself.size() != 1 || itself[0] != check[0]) return false;
  const Atom state = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  const auto supported = propertyItems(x, x.root, "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), state) != supported.end();
}

::Window parentOf(const XWindow& x, ::Window of) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x.display, of, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}

bool framed(const XWindow& x) {
  const ::Window parent = parentOf(x, x.window);
  return parent != 0 && parent != x.root;
}

// How far the client area lies inside the outer corner of the manager's frame (the window
// below the root that holds it); nothing when it has no frame.
SDL_Point frameOffset(const XWindow& x) {
  ::Window frame = x.window;
  for (::Window parent = parentOf(x, frame); parent != 0 && parent != x.root;
       parent = parentOf(x, frame)) {
    frame = parent;
  }
  if (frame == x.window) return {0, 0};
  XWindowAttributes attributes{};
  XGetWindowAttributes(x.display, frame, &attributes);
  int frameX = 0, frameY = 0, clientX = 0, clientY = 0;
  ::Window child = 0;
  XTranslateCoordinates(x.display, frame, x.root, 0, 0, &frameX, &frameY, &child);
  XTranslateCoordinates(x.display, x.window, x.root, 0, 0, &clientX, &clientY, &child);
  return {clientX - (frameX - attributes.border_width),
          clientY - (frameY - attributes.border_width)};
}

bool viewable(const XWindow& x) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(x.display, x.window, &attributes) &&
         attributes.map_state == IsViewable;
}

SDL_Point originOf(const XWindow& x) {
  int left = 0, top = 0;
  ::Window child = 0;
  XTranslateCoordinates(x.display, x.window, x.root, 0, 0, &left, &top, &child);
  return {left, top};
}

SDL_Rect clientArea(const XWindow& x) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(x.display, x.window, &attributes);
  const SDL_Point origin = originOf(x);
  return {origin.x, origin.y, attributes.width, attributes.height};
}

bool sameOrigin(const SDL_Point& a, const SDL_Point& b) {
  return a.x == b.x && a.y == b.y;
}

// Asks to be at `request`, then waits until the manager has moved the window (or not).
SDL_Point moveAndSettle(const XWindow& x, SDL_Point request) {
  const SDL_Point before = originOf(x);
  XMoveWindow(x.display, x.window, request.x, request.y);
  waitUntil(kMoveMs, [&] {
    XSync(x.display, False);
    return !sameOrigin(originOf(x), before);
  });
  XSync(x.display, False);
  return originOf(x);
}

void placeX(const XWindow& x, SDL_Point wanted) {
  XSync(x.display, False);
  if (managerRuns(x)) {
    waitUntil(kManagerMs, [&] { return framed(x) && viewable(x); });
  }
  SDL_Point now = originOf(x);
  if (sameOrigin(now, wanted)) return;
  // Most managers put the frame's corner where the window asks to be: asked so, the client
  // lands at once. One that places the client itself is put right by the next round, from
  // where the window landed; one more for a manager that settles in two steps.
  const SDL_Point offset = frameOffset(x);
  SDL_Point request{wanted.x - offset.x, wanted.y - offset.y};
  for (int round = 0; round < 3; ++round) {
    if (round > 0) request = {request.x + wanted.x - now.x, request.y + wanted.y - now.y};
    now = moveAndSettle(x, request);
    if (sameOrigin(now, wanted)) return;
  }
}

// The manager lets go of the window (it takes its frame away), which then covers the display
// above every other, with the keyboard's focus.
void coverDisplay(const XWindow& x, const SDL_Rect& bounds) {
  const bool managed = managerRuns(x);
  XWithdrawWindow(x.display, x.window, x.screen);
  XSync(x.display, False);
  if (managed) waitUntil(kManagerMs, [&] { return !framed(x) && !viewable(x); });
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XChangeWindowAttributes(x.display, x.window, CWOverrideRedirect, &attributes);
  XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XMapRaised(x.display, x.window);
  XSync(x.display, False);
  waitUntil(kManagerMs, [&] { return viewable(x); });
  ErrorsIgnored quiet(x.display);
  XSetInputFocus(x.display, x.window, RevertToPointerRoot, CurrentTime);
}

// The window handed back to the manager at its size before; the manager frames it again where
// it asks to be (its own choice of place is not asked for), and placeX puts it right.
void uncoverDisplay(const XWindow& x, const SDL_Rect& windowed) {
  XUnmapWindow(x.display, x.window);
  XSync(x.display, False);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = False;
  XChangeWindowAttributes(x.display, x.window, CWOverrideRedirect, &attributes);
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    long given = 0;
    XGetWMNormalHints(x.display, x.window, hints, &given);
    hints->flags |= USPosition | USSize;
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
  }
  XMoveResizeWindow(x.display, x.window, windowed.x, windowed.y, static_cast<unsigned>(windowed.w),
                    static_cast<unsigned>(windowed.h));
  XMapRaised(x.display, x.window);
  XSync(x.display, False);
  placeX(x, {windowed.x, windowed.y});
  ErrorsIgnored quiet(x.display);
  if (viewable(x)) XSetInputFocus(x.display, x.window, RevertToPointerRoot, CurrentTime);
}

#else

struct XWindow {
  void* display = nullptr;
};
XWindow xWindowOf(SDL_Window*) {
  return {};
}
bool managerDoesFullScreen(const XWindow&) {
  return true;
}
void placeX(const XWindow&, SDL_Point) {}
void coverDisplay(const XWindow&, const SDL_Rect&) {}
void uncoverDisplay(const XWindow&, const SDL_Rect&) {}
SDL_Rect clientArea(const XWindow&) {
  return {};
}

#endif

SDL_Rect windowArea(SDL_Window* window) {
  const XWindow x = xWindowOf(window);
  if (x.display) return clientArea(x);
  SDL_Rect area{};
  SDL_GetWindowPosition(window, &area.x, &area.y);
  SDL_GetWindowSize(window, &area.w, &area.h);
  return area;
}

}  // namespace

void placeWindow(SDL_Window* window, int x, int y) {
  const XWindow xw = xWindowOf(window);
  if (xw.display) {
    placeX(xw, {x, y});
  } else {
    SDL_SetWindowPosition(window, x, y);
  }
}

void enterFullScreen(SDL_Window* window, FullScreen& full) {
  if (full.on) return;
  full.windowed = windowArea(window);
  const XWindow x = xWindowOf(window);
  full.byManager = !x.display || managerDoesFullScreen(x);
  if (full.byManager) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    coverDisplay(x, displayBounds(window));
  }
  full.on = true;
}

void leaveFullScreen(SDL_Window* window, FullScreen& full) {
  if (!full.on) return;
  full.on = false;
  if (full.byManager) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, full.windowed.w, full.windowed.h);
    placeWindow(window, full.windowed.x, full.windowed.y);
  } else {
    uncoverDisplay(xWindowOf(window), full.windowed);
  }
}

WindowOpening windowOpening(const WindowOptions& options, int scale,
                            const std::optional<WindowPlace>& kept) {
  WindowOpening opening{0, 0, 640 * scale, 480 * scale, options.fullscreen};
  // Centred by hand, not left to the library: the place is then known, to be kept exactly.
  SDL_Rect usable{0, 0, opening.width, opening.height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const auto centre = [&] {
    opening.x = usable.x + (usable.w - opening.width) / 2;
    opening.y = usable.y + (usable.h - opening.height) / 2;
  };
  centre();
  if (options.placeGiven || !kept) return opening;
  opening.fullscreen = kept->fullscreen;
  // A size kept from a larger display falls back to the one that fits; a place off this
  // display's usable part is left to the centre.
  if (kept->width > usable.w || kept->height > usable.h) return opening;
  opening.width = kept->width;
  opening.height = kept->height;
  centre();
  if (inside(usable, kept->x, kept->y, kept->width, kept->height)) {
    opening.x = kept->x;
    opening.y = kept->y;
  }
  return opening;
}

WindowPlace windowPlaceNow(SDL_Window* window, const FullScreen& full) {
  const SDL_Rect area = full.on ? full.windowed : windowArea(window);
  return {area.x, area.y, area.w, area.h, full.on};
}

}  // namespace zavo
