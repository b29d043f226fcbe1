// The colour scheme dialog: two keyboard-driven colour pickers in the bottom text rows, one for
// the title bars and one for the desktop background.
#include <cmath>
#include <string>

#include "commands/commands.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/rounding.h"
#include "desktop/colourfile.h"
#include "desktop/windows.h"

namespace zavo {

namespace {

constexpr int kLeftArrow = 75;
constexpr int kRightArrow = 77;

void drawArrow(float selection, float top) {
  float x = 10 * selection;
  drawLine(x + 5, top + 17, x + 5, top + 25, 15);
  drawLine(x + 3, top + 20, x + 5, top + 17, 15);
  drawLine(x + 5, top + 17, x + 7, top + 20, 15);
}

void eraseArrow(float selection, float top) {
  float x = 10 * selection;
  fillBox(x + 3, top + 17, x + 7, top + 25, 0);
}

void drawPalette(float top) {
  drawBox(0, top, 162, top + 15, 1);
  for (float t = 0; t <= 150; t += 10) {
    fillBox(t + 1, top + 1, t + 10, top + 14, roundToInt(t / 10));
  }
}

void confirmNewScheme() {
  setTextColour(15);
  printLine("New Color Scheme Confirmed");
}

}  // namespace

float pickColour(float top) {
  float selection = 0;
  drawPalette(top);
  drawArrow(selection, top);
  for (;;) {
    std::string key = pollKey();
    if (key.empty()) continue;
    eraseArrow(selection, top);
    if (key == extendedKey(kLeftArrow)) selection = selection > 0 ? selection - 1 : 15;
    if (key == extendedKey(kRightArrow)) selection = selection < 15 ? selection + 1 : 0;
    drawArrow(selection, top);
    if (key == "\r") return selection;
  }
}

void changeColourScheme() {
  setTextViewport(29, 30);
  clearScreen(2);
  setTextColour(15);
  printLine("                     New Title Bar Color");
  ColourScheme.titleColour = pickColour(450);
  setTextColour(15);
  printLine("                     New Back Ground Color");
  ColourScheme.backgroundColour = pickColour(450);
  saveColourScheme(confirmNewScheme);
  setTextViewport(1, 30);
  StatusText = "You Changed The Color Scheme of ZAVO.";
  redrawDesktop();
}

}  // namespace zavo
