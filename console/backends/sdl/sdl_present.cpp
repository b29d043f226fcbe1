#include "console/backends/sdl/sdl_present.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/capture/capture.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/pointer.h"
#include "console/pacing.h"
#include "console/terminal/scrollback.h"

namespace zavo {

namespace {

constexpr double kPresentInterval = 1.0 / 60;
// A change made only of a few single points (the screen saver's sprinkle, a script's PSETs) is
// shown this much later at most: every present repaints the whole window, which on a machine
// without a GPU costs several milliseconds of a core, and a few new dots need not appear within
// a sixtieth of a second. More points than kFewPoints, or anything else drawn, is shown as soon
// as kPresentInterval allows.
constexpr double kFewPointsInterval = 1.0 / 2;
constexpr uint64_t kFewPoints = 1024;

// The word over the picture while paused, in the 8x16 font with a margin round it, at the
// picture's own scale (whole multiples, so that it stays sharp).
constexpr const char* kPausedLabel = "Paused";
constexpr int kLabelMargin = 4;

// A line of text in the 8x16 font, `margin` pixels of its paper round it.
SDL_Texture* textLabel(SDL_Renderer* renderer, std::string_view text, int margin, Uint32 ink,
                       Uint32 paper) {
  const int length = static_cast<int>(text.size());
  const int width = length * 8 + 2 * margin, height = 16 + 2 * margin;
  SDL_Texture* label = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, width, height);
  if (!label) return nullptr;
  std::vector<Uint32> pixels(static_cast<size_t>(width) * height, paper);
  for (int c = 0; c < length; ++c) {
    const uint8_t* glyph = glyph8x16(static_cast<uint8_t>(text[size_t(c)]));
    for (int row = 0; row < 16; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (!(glyph[row] & (0x80 >> bit))) continue;
        const int x = margin + c * 8 + bit, y = margin + row;
        pixels[static_cast<size_t>(y) * width + x] = ink;
      }
    }
  }
  SDL_UpdateTexture(label, nullptr, pixels.data(), width * 4);
  return label;
}

// The arrow as a small texture of its own, drawn over the picture at desktop scale.
SDL_Texture* arrowTexture(SDL_Renderer* renderer) {
  SDL_Texture* arrow = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, kArrowWidth, kArrowHeight);
  if (!arrow) return nullptr;
  std::vector<Uint32> pixels(kArrowWidth * kArrowHeight);
  for (int y = 0; y < kArrowHeight; ++y) {
    for (int x = 0; x < kArrowWidth; ++x) {
      const char c = kArrowShape[y][x];
      pixels[y * kArrowWidth + x] = c == '#' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0;
    }
  }
  SDL_UpdateTexture(arrow, nullptr, pixels.data(), kArrowWidth * 4);
  SDL_SetTextureBlendMode(arrow, SDL_BLENDMODE_BLEND);
  return arrow;
}

// The shown picture into the streaming texture, made anew when the mode's size changes.
void updatePicture(SdlScreen& screen) {
  const int width = Vga.width, height = Vga.height;
  if (width <= 0 || height <= 0 || width > 640 || height > 480) return;
  if (!screen.picture || width != screen.pictureWidth || height != screen.pictureHeight) {
    if (screen.picture) SDL_DestroyTexture(screen.picture);
    // Four bytes a pixel, as the window itself has them, so that no one converts the texture
    // again at every present.
    screen.picture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!screen.picture) return;
    screen.pictureWidth = width;
    screen.pictureHeight = height;
  }
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen.picture, nullptr, &locked, &pitch) != 0) return;
  renderShownPicture32(static_cast<uint8_t*>(locked), pitch);
  SDL_UnlockTexture(screen.picture);
}

// The driver's position is in 640x480 pixels in every mode, and so is the arrow's size.
void drawPointer(const SdlScreen& screen, const PictureBox& box) {
  if (!screen.arrow) return;
  const auto scaleX = [&](int x) { return box.x + x * box.width / 640; };
  const auto scaleY = [&](int y) { return box.y + y * box.height / 480; };
  const int x = screen.shown.x, y = screen.shown.y;
  const int left = scaleX(x), top = scaleY(y);
  const SDL_Rect to{left, top, scaleX(x + kArrowWidth) - left, scaleY(y + kArrowHeight) - top};
  const SDL_Rect clip{box.x, box.y, box.width, box.height};
  SDL_RenderSetClipRect(screen.renderer, &clip);
  SDL_RenderCopy(screen.renderer, screen.arrow, nullptr, &to);
  SDL_RenderSetClipRect(screen.renderer, nullptr);
}

// While the history is paged back: how far, over the top right corner of the picture, one text
// row high at the picture's scale, drawn as the pointer is (never into the frame buffer, so
// never in a screenshot or a film).
void drawHistoryPosition(SdlScreen& screen, const PictureBox& box) {
  const std::string text = scrollbackPosition();
  if (text.empty()) return;
  if (text != screen.positionText || !screen.positionLabel) {
    if (screen.positionLabel) SDL_DestroyTexture(screen.positionLabel);
    screen.positionText = text;
    screen.positionWidth = static_cast<int>(text.size()) * 8;
    // Black on the grey of the menu bar.
    screen.positionLabel = textLabel(screen.renderer, text, 0, 0xFF000000u, 0xFFAAAAAAu);
  }
  if (!screen.positionLabel || Vga.width <= 0 || Vga.height <= 0) return;
  // One row of the mode's text cells, its characters a cell wide each.
  const double across = double(box.width) / Vga.width, down = double(box.height) / Vga.height;
  const int rowHeight = Vga.mode == 13 ? 8 : 16;
  const int width = int(screen.positionWidth * across), height = int(rowHeight * down);
  const SDL_Rect to{box.x + box.width - width, box.y, width, height};
  SDL_RenderCopy(screen.renderer, screen.positionLabel, nullptr, &to);
}

// In the middle of the picture, as many output pixels to a label pixel as the picture has to
// one of 640x480's, whole.
void drawPausedLabel(const SdlScreen& screen, const PictureBox& box) {
  if (!screen.pausedLabel) return;
  const int times = std::max(1, std::min(box.width / 640, box.height / 480));
  const int width = screen.labelWidth * times, height = screen.labelHeight * times;
  const SDL_Rect to{box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width,
                    height};
  SDL_RenderCopy(screen.renderer, screen.pausedLabel, nullptr, &to);
}

}  // namespace

void openSdlScreen(SdlScreen& screen, SDL_Window* window, bool integerScaling) {
  screen.window = window;
  screen.integerScaling = integerScaling;
  // No vsync: pacing decides when to present, and a present must never block the program.
  screen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!screen.renderer) screen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!screen.renderer) throw std::runtime_error(SDL_GetError());
  screen.arrow = arrowTexture(screen.renderer);
  const int length = static_cast<int>(std::strlen(kPausedLabel));
  screen.labelWidth = length * 8 + 2 * kLabelMargin;
  screen.labelHeight = 16 + 2 * kLabelMargin;
  screen.pausedLabel =
      textLabel(screen.renderer, kPausedLabel, kLabelMargin, 0xFFFFFFFFu, 0xFF000000u);
}

void closeSdlScreen(SdlScreen& screen) {
  for (SDL_Texture* texture :
       {screen.picture, screen.arrow, screen.pausedLabel, screen.positionLabel}) {
    if (texture) SDL_DestroyTexture(texture);
  }
  screen.picture = screen.arrow = screen.pausedLabel = screen.positionLabel = nullptr;
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  screen.renderer = nullptr;
}

bool sdlScreenDirty(const SdlScreen& screen) {
  return screen.forceDraw || changedSinceShown(screen.shown);
}

double sdlPresentInterval(const SdlScreen& screen) {
  const uint64_t points = Vga.pointsPlotted - screen.shownPoints;
  const bool onlyFewPoints = !screen.forceDraw && Vga.frameVersion - screen.shown.frame == points &&
                             points < kFewPoints && !pointerChangedSince(screen.shown);
  return onlyFewPoints ? kFewPointsInterval : kPresentInterval;
}

void presentSdlScreen(SdlScreen& screen, double now) {
  if (!sdlScreenDirty(screen)) return;
  if (screen.lastPresent >= 0 && now - screen.lastPresent < sdlPresentInterval(screen)) return;
  screen.lastPresent = now;
  drawSdlScreen(screen);
}

PictureBox sdlShownBox(const SdlScreen& screen, int outWidth, int outHeight) {
  return pictureBox(outWidth, outHeight, Vga.width, Vga.height, screen.integerScaling);
}

void drawSdlScreen(SdlScreen& screen) {
  picturePresented(clockSeconds());
  screen.forceDraw = false;
  screen.shown = shownPictureNow();
  screen.shownPoints = Vga.pointsPlotted;

  updatePicture(screen);
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(screen.renderer, &outWidth, &outHeight);
  const PictureBox box = sdlShownBox(screen, outWidth, outHeight);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  if (screen.picture) {
    const SDL_Rect to{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(screen.renderer, screen.picture, nullptr, &to);
  }
  drawHistoryPosition(screen, box);
  if (screen.shown.pointer) drawPointer(screen, box);
  if (screen.paused) drawPausedLabel(screen, box);
  SDL_RenderPresent(screen.renderer);
}

}  // namespace zavo
