// The window's own business, apart from the program's: full screen made by hand, the place
// and size kept between runs. Included by this folder only.
#pragma once

#include <SDL.h>

#include <optional>

#include "console/backends/sdl/sdl_backend.h"

namespace zavo {

// Full screen as a plain window without a frame that covers the display: a window manager
// without the full-screen protocol (or none at all) still gives the window its new size, where
// the library's own full screen believes it has the display and draws off the window's edges.
struct FullScreen {
  bool on = false;
  SDL_Rect windowed{};  // the window's place and size before, to come back to
};
void enterFullScreen(SDL_Window* window, FullScreen& full);
void leaveFullScreen(SDL_Window* window, FullScreen& full);

// Where the window opens: the place kept from the last run where it still fits the display,
// else centred at `scale` times 640x480.
struct WindowOpening {
  int x, y, width, height;
  bool fullscreen;
};
WindowOpening windowOpening(const WindowOptions& options, int scale,
                            const std::optional<WindowPlace>& kept);

// The window's place now (the one before full screen, while full screen is on).
WindowPlace windowPlaceNow(SDL_Window* window, const FullScreen& full);

}  // namespace zavo
