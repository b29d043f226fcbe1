#include "console/backends/sdl/sdl_window.h"

#include <algorithm>

namespace zavo {

namespace {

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

}  // namespace

void enterFullScreen(SDL_Window* window, FullScreen& full) {
  if (full.on) return;
  SDL_GetWindowPosition(window, &full.windowed.x, &full.windowed.y);
  SDL_GetWindowSize(window, &full.windowed.w, &full.windowed.h);
  const SDL_Rect bounds = displayBounds(window);
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
  SDL_RaiseWindow(window);
  full.on = true;
}

void leaveFullScreen(SDL_Window* window, FullScreen& full) {
  if (!full.on) return;
  full.on = false;
  SDL_SetWindowBordered(window, SDL_TRUE);
  SDL_SetWindowSize(window, full.windowed.w, full.windowed.h);
  SDL_SetWindowPosition(window, full.windowed.x, full.windowed.y);
}

WindowOpening windowOpening(const WindowOptions& options, int scale,
                            const std::optional<WindowPlace>& kept) {
  WindowOpening opening{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                        static_cast<int>(SDL_WINDOWPOS_CENTERED), 640 * scale, 480 * scale,
                        options.fullscreen};
  if (options.placeGiven || !kept) return opening;
  opening.fullscreen = kept->fullscreen;
  // A size kept from a larger display falls back to the one that fits; a place off this
  // display's usable part is left to the centre.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return opening;
  if (kept->width > usable.w || kept->height > usable.h) return opening;
  opening.width = kept->width;
  opening.height = kept->height;
  if (inside(usable, kept->x, kept->y, kept->width, kept->height)) {
    opening.x = kept->x;
    opening.y = kept->y;
  }
  return opening;
}

WindowPlace windowPlaceNow(SDL_Window* window, const FullScreen& full) {
  WindowPlace place;
  place.fullscreen = full.on;
  if (full.on) {
    place.x = full.windowed.x;
    place.y = full.windowed.y;
    place.width = full.windowed.w;
    place.height = full.windowed.h;
  } else {
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
  }
  return place;
}

}  // namespace zavo
