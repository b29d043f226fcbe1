// The window's picture: the shown screen in a texture scaled into the largest 4:3 box (or whole
// multiples), the pointer's arrow, the history's place while it is paged back, and the word
// over the picture while paused, none of these in the frame buffer. Each picture shown goes to
// the capture too. When to show one is the screen's own rule: soon after a change, a few single
// points later.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "console/backends/sdl/sdl_backend.h"
#include "console/capture/shown.h"

namespace zavo {

struct SdlScreen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  SDL_Texture* arrow = nullptr;
  SDL_Texture* pausedLabel = nullptr;
  int labelWidth = 0, labelHeight = 0;
  // Where the history's view is, over the picture's top right corner while it is paged back.
  SDL_Texture* positionLabel = nullptr;
  std::string positionText;
  int positionWidth = 0;
  int pictureWidth = 0, pictureHeight = 0;
  bool integerScaling = false;
  bool paused = false;    // the label over the picture
  bool forceDraw = true;  // the window was exposed, resized or changed its mode
  double lastPresent = -1;
  ShownPicture shown;
  uint64_t shownPoints = 0;
};

// The renderer and the textures of a window made; throws std::runtime_error (the window left
// to its owner) when no renderer can be made.
void openSdlScreen(SdlScreen& screen, SDL_Window* window, bool integerScaling);
void closeSdlScreen(SdlScreen& screen);
// Something to show that is not shown yet.
bool sdlScreenDirty(const SdlScreen& screen);
// How long after the last present the change waiting now may be shown.
double sdlPresentInterval(const SdlScreen& screen);
// Draws when something changed and its interval has passed since the last present at `now`.
void presentSdlScreen(SdlScreen& screen, double now);
// Draws now, whatever changed.
void drawSdlScreen(SdlScreen& screen);
// Where the picture is in the renderer's output of outWidth x outHeight pixels.
PictureBox sdlShownBox(const SdlScreen& screen, int outWidth, int outHeight);

}  // namespace zavo
