// The window table and the desktop redraw.
#pragma once

#include <cstdint>

namespace zavo {

struct WindowRecord {
  int16_t left, top, right, bottom, depth;
};

struct WindowTableRecord {
  WindowRecord windows[1001];
  int16_t windowCount;
};
extern WindowTableRecord WindowTable;

void resetWindowTable();
int16_t createWindow(int16_t left, int16_t top, int16_t width, int16_t height, int16_t depth);
void redrawDesktop();
void drawWindow(int16_t index);

// Window hit-testing and dragging. action 0 press, 1 release, 2 movement.
void hitTestWindows(int16_t& action, int16_t& x, int16_t& y);
void handleWindowPointer(int16_t& action, int16_t& index, int16_t& offsetX, int16_t& offsetY);

}  // namespace zavo
