// The window's own business, apart from the program's: full screen on whatever window manager
// runs (or none), the place and size kept between runs. Included by this folder only.
#pragma once

#include <SDL.h>

#include <optional>

#include "console/backends/sdl/sdl_backend.h"

namespace zavo {

// Full screen the manager's own way where it has one (the library's desktop full screen), else
// as a window the manager leaves alone (override-redirect) that covers the display: a manager
// without the full-screen protocol keeps its frame round a window that only asks for the
// display's size, and pushes it down under its title bar.
struct FullScreen {
  bool on = false;
  bool byManager = false;  // the library's full screen, not the covering window
  SDL_Rect windowed{};     // the window's place (its client area) and size, to come back to
};
void enterFullScreen(SDL_Window* window, FullScreen& full);
void leaveFullScreen(SDL_Window* window, FullScreen& full);

// Puts the window's client area at x,y on the screen. A manager places its frame where the
// window asks to be, so the client lands the frame's border and title further on: the offset is
// measured once the manager has the window and taken off.
void placeWindow(SDL_Window* window, int x, int y);

// Where the window opens: the place kept from the last run where it still fits the display,
// else centred at `scale` times 640x480.
struct WindowOpening {
  int x, y, width, height;
  bool fullscreen;
};
WindowOpening windowOpening(const WindowOptions& options, int scale,
                            const std::optional<WindowPlace>& kept);

// The window's place now, its client area as the screen shows it (the one before full screen,
// while full screen is on).
WindowPlace windowPlaceNow(SDL_Window* window, const FullScreen& full);

}  // namespace zavo
