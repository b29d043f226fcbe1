// The window table and the desktop redraw; window hit-testing and dragging.
#pragma once

#include <cstdint>

#include "desktop/state.h"

namespace zavo {

int16_t createWindow(int16_t left, int16_t top, int16_t width, int16_t height, int16_t depth);
void redrawDesktop();
void drawWindow(int16_t index);

// What the main loop hands the windows: the button went down or up, or the pointer moved.
enum class PointerAction : int16_t { press = 0, release = 1, movement = 2 };

// The window under (x, y), if any, takes the event: any event closes the menus, a press raises
// the window and, in its title bar, runs its controls or drags it to the release.
void hitTestWindows(PointerAction action, int16_t x, int16_t y);
void handleWindowPointer(PointerAction action, int16_t index, int16_t offsetX, int16_t offsetY);

}  // namespace zavo
