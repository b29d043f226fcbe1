// The window table and the desktop redraw. Nothing is repaired piecemeal: every change
// redraws the background and then every window from the back to the front.
#include "desktop/windows.h"

#include <cmath>
#include <string>

#include "console/display/vga.h"
#include "console/error.h"
#include "console/rounding.h"
#include "desktop/colourfile.h"
#include "desktop/font.h"
#include "desktop/menubar.h"

namespace zavo {

namespace {

constexpr int kWelcomeWindow = 0;
constexpr int kStatusWindow = 1;
// Window texts are white; the title bars take the colour file's colour.
constexpr int kTextColour = 15;
// The title controls: an up-down arrow, "-" and "+", each followed by a vertical bar.
const std::string kTitleControls = "\x12\xB3-\xB3+\xB3";
const std::string kWelcomeTitle = "      Welcome To ZAVO!";
const std::string kStatusTitle = "      Status";
const std::string kWelcomeText =
    "This is ZAVO Version 1.4, if you have anything you would like to say to me e-mail me at: ";

void drawText(const std::string& text, int16_t x, int16_t& y, int16_t width, int16_t limit) {
  drawFontText(text, x, y, kTextColour, width, limit);
}

}  // namespace

int16_t createWindow(int16_t left, int16_t top, int16_t width, int16_t height, int16_t depth) {
  // The desktop makes two windows; refuse rather than write past the table.
  if (WindowTable.windowCount > 1000) raiseError(kOutOfMemory);
  WindowTable.windows[WindowTable.windowCount] = {left, top, static_cast<int16_t>(left + width),
                                                  static_cast<int16_t>(top + height), depth};
  ++WindowTable.windowCount;
  redrawDesktop();
  return static_cast<int16_t>(WindowTable.windowCount - 1);
}

void redrawDesktop() {
  setScreenMode(12);
  // The colour left by the latest reload: a change to the file shows here one redraw late.
  fillBox(0, 0, 640, 480, roundToInt(ColourScheme.backgroundColour));
  drawBox(0, 444, 636, 444, 7);
  drawBox(1, 445, 637, 445, 15);

  float maxDepth = 0.0f;
  for (int i = 0; i < WindowTable.windowCount; ++i) {
    if (WindowTable.windows[i].depth > maxDepth) maxDepth = WindowTable.windows[i].depth;
  }
  // Back to front; of equal depths the higher index lands on top.
  for (int d = roundToInt(maxDepth); d >= 0; --d) {
    for (int16_t j = 0; j < WindowTable.windowCount; ++j) {
      if (WindowTable.windows[j].depth == d) drawWindow(j);
    }
  }
}

void drawWindow(int16_t index) {
  drawMenuBar();
  MenuState = {0, 0, 0};
  reloadColourScheme();

  const WindowRecord& w = WindowTable.windows[index];
  const float L = w.left, T = w.top, R = w.right, B = w.bottom;
  fillBox(L - 3, T - 3, R + 3, B + 3, 7);
  drawBox(L - 2, T - 2, R + 2, B + 2, 15);
  fillBox(L, T, R, B, 0);
  fillBox(L, T, R, T + 20, roundToInt(ColourScheme.titleColour));
  fillBox(L, T + 20, R, T + 18, 7);
  drawBox(L, T + 19, R, T + 19, 15);

  const int16_t x0 = roundToInt16(L);
  int16_t y0 = roundToInt16(T);
  const int16_t width = roundToInt16(R - L);
  const int16_t titleLimit = roundToInt16(B - T - 5);
  const int16_t bodyLimit = roundToInt16(B - T - 25);
  // Every text moves y0 down by its wraps, so a narrow window pushes the later texts down.
  drawText(kTitleControls, x0, y0, width, titleLimit);
  if (index == kWelcomeWindow) {
    drawText(kWelcomeTitle, x0, y0, width, titleLimit);
    int16_t y1 = static_cast<int16_t>(y0 + 22);
    drawText(kWelcomeText + Settings.contact, x0, y1, width, bodyLimit);
  } else if (index == kStatusWindow) {
    drawText(kStatusTitle, x0, y0, width, titleLimit);
    int16_t y1 = static_cast<int16_t>(y0 + 22);
    drawText(StatusText, x0, y1, width, bodyLimit);
  }
}

}  // namespace zavo
