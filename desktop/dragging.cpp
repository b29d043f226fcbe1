// Window hit-testing and dragging. A press in a title bar runs to the release right here,
// polling the mouse itself and drawing outlines that stay until the redraw.
#include <cmath>

#include "console/display/vga.h"
#include "console/input/mouse.h"
#include "console/rounding.h"
#include "desktop/windows.h"

namespace zavo {

namespace {

constexpr int kTitleBarHeight = 20;
constexpr int kResizeControlEnd = 10;   // the up-down arrow
constexpr int kShrinkControlEnd = 27;   // "-"
constexpr int kEnlargeControlEnd = 43;  // "+"
constexpr float kMinResizeWidth = 100;
constexpr float kMinResizeHeight = 20;

// Every window in front of `index` moves back one step and `index` comes to the front.
void raiseWindow(int16_t index) {
  WindowRecord& w = WindowTable.windows[index];
  if (w.depth == 0) return;
  for (int k = 0; k < WindowTable.windowCount; ++k) {
    WindowRecord& other = WindowTable.windows[k];
    if (other.depth < w.depth) ++other.depth;
  }
  w.depth = 0;
  redrawDesktop();
}

// Drags the top-left corner while the bottom-right one stays. Abandoned, with the record
// unchanged, as soon as the rectangle would be narrower than 100 or lower than 20.
void resizeFromCorner(WindowRecord& w, int offsetX, int offsetY) {
  const float L = w.left, T = w.top, R = w.right, B = w.bottom;
  for (;;) {
    const MouseReading m = mouseRead();
    const float nx = static_cast<float>(m.x - offsetX);
    const float ny = static_cast<float>(m.y - offsetY);
    if (R - nx < kMinResizeWidth || B - ny < kMinResizeHeight) break;
    drawBox(nx, ny, R, B, 15);
    if (m.buttons == 0) {
      w.left = static_cast<int16_t>(w.left + roundToInt16(nx - L));
      w.top = static_cast<int16_t>(w.top + roundToInt16(ny - T));
      break;
    }
  }
  redrawDesktop();
}

// Follows the pointer with a red outline of the window's size until the buttons are up; the
// outline is drawn at least once, even when the button is already released.
void moveWindow(WindowRecord& w, int offsetX, int offsetY) {
  const float L = w.left, T = w.top;
  const float W = static_cast<float>(w.right - w.left);
  const float H = static_cast<float>(w.bottom - w.top);
  float nx, ny;
  MouseReading m;
  do {
    m = mouseRead();
    nx = static_cast<float>(m.x - offsetX);
    ny = static_cast<float>(m.y - offsetY);
    drawBox(nx, ny, nx + W, ny + H, 4);
  } while (m.buttons != 0);
  const int16_t dx = roundToInt16(nx - L);
  const int16_t dy = roundToInt16(ny - T);
  w.left = static_cast<int16_t>(w.left + dx);
  w.right = static_cast<int16_t>(w.right + dx);
  w.top = static_cast<int16_t>(w.top + dy);
  w.bottom = static_cast<int16_t>(w.bottom + dy);
  redrawDesktop();
}

}  // namespace

void hitTestWindows(PointerAction action, int16_t x, int16_t y) {
  int16_t best = 1000;
  int16_t found = -1;
  // Edges belong to no window; of equal depths the lower index wins.
  for (int16_t i = 0; i < WindowTable.windowCount; ++i) {
    const WindowRecord& w = WindowTable.windows[i];
    if (w.left < x && x < w.right && w.top < y && y < w.bottom && w.depth < best) {
      found = i;
      best = w.depth;
    }
  }
  if (found == -1) return;
  const WindowRecord& w = WindowTable.windows[found];
  handleWindowPointer(action, found, static_cast<int16_t>(x - w.left),
                      static_cast<int16_t>(y - w.top));
}

void handleWindowPointer(PointerAction action, int16_t index, int16_t offsetX, int16_t offsetY) {
  // Any event over a window closes the menus; their panel stays drawn until the next redraw.
  MenuState = {0, 0, 0};
  if (action != PointerAction::press) return;
  raiseWindow(index);
  if (offsetY >= kTitleBarHeight) return;

  WindowRecord& w = WindowTable.windows[index];
  if (offsetX < kResizeControlEnd) resizeFromCorner(w, offsetX, offsetY);
  if (kResizeControlEnd < offsetX && offsetX < kShrinkControlEnd) {
    w.right = static_cast<int16_t>(w.left + 100);
    w.bottom = static_cast<int16_t>(w.top + 20);
  }
  if (kShrinkControlEnd < offsetX && offsetX < kEnlargeControlEnd) {
    w.right = static_cast<int16_t>(w.left + 500);
    w.bottom = static_cast<int16_t>(w.top + 300);
  }
  moveWindow(w, offsetX, offsetY);
}

}  // namespace zavo
