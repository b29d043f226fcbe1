// The menu bar across the top of the desktop and the drop-down menus. A menu is only a picture;
// which one counts as open is MenuState.
#include "desktop/menubar.h"

#include <cstddef>

#include "console/display/vga.h"
#include "desktop/font.h"
#include "desktop/windows.h"

namespace zavo {

namespace {

struct MenuText {
  const char* text;
  int16_t x, y;
};
constexpr MenuText kMenuTitles[] = {{"File", 1, 1}, {"Commands", 50, 1}, {"Help", 130, 1}};

constexpr MenuText kFileEntries[] = {{"Command Prompt", 6, 20}, {"Screen Saver", 6, 40},
                                     {"Change Colors", 6, 60},  {"Run Scripter", 6, 80},
                                     {"Text Viewer", 6, 100},   {"Exit", 6, 120}};
constexpr MenuText kCommandsEntries[] = {{"Delete", 55, 20},
                                         {"Run", 55, 40},
                                         {"Make Dir", 55, 60},
                                         {"Rename", 55, 80},
                                         {"Format", 55, 100}};
constexpr MenuText kHelpEntries[] = {{"Manual", 135, 20}};

// Redraws the desktop (which closes every menu), marks `flag` open and unrolls the panel.
template <size_t N>
void openMenu(int16_t MenuStateRecord::*flag, float left, float top, float right, float bottom,
              const MenuText (&entries)[N]) {
  redrawDesktop();
  MenuState = {0, 0, 0};
  MenuState.*flag = 1;
  drawMenuPanel(left, top, right, bottom);
  for (const MenuText& e : entries) drawMenuText(e.text, e.x, e.y);
}

}  // namespace

// Menu text is black (colour 512 keeps 0 in its low byte), never wrapped and never cut.
void drawMenuText(const char* text, int16_t x, int16_t y) {
  drawFontText(text, x, y, 512, 1000, 1000);
}

void drawMenuBar() {
  // The bar reaches well past both screen edges; the console clips it.
  fillBox(-3, 0, 2500, 15, 7);
  drawBox(-3, 0, 2500, 16, 8);
  fillBox(0, 17, 636, 19, 7);
  fillBox(1, 18, 637, 18, 15);
  for (const MenuText& title : kMenuTitles) drawMenuText(title.text, title.x, title.y);
}

void drawMenuPanel(float left, float top, float right, float bottom) {
  // The panel unrolls downward one pixel row a step; the console's pacing makes it visible.
  for (float t = top; t <= bottom; t += 1) {
    fillBox(left, top, right, t, 15);
    drawBox(left, top, right, t, 8);
    drawBox(left + 1, top, right + 1, t + 1, 9);
  }
}

void openFileMenu() {
  openMenu(&MenuStateRecord::fileMenuOpen, 2, 15, 125, 175, kFileEntries);
}

void openCommandsMenu() {
  openMenu(&MenuStateRecord::commandsMenuOpen, 50, 15, 125, 175, kCommandsEntries);
}

void openHelpMenu() {
  openMenu(&MenuStateRecord::helpMenuOpen, 130, 15, 200, 175, kHelpEntries);
}

}  // namespace zavo
