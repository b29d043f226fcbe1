// The menu bar across the top of the desktop and the drop-down menus. A menu is only a picture;
// which one counts as open is MenuState.
#include "desktop/menubar.h"

#include <algorithm>
#include <vector>

#include "console/display/vga.h"
#include "desktop/font.h"
#include "desktop/windows.h"

namespace zavo {

namespace {

// Redraws the desktop (which closes every menu), marks `flag` open and unrolls the panel with
// the menu's entries, top to bottom.
void openMenu(int16_t MenuStateRecord::*flag, float left, float top, float right, float bottom) {
  redrawDesktop();
  MenuState = {0, 0, 0};
  MenuState.*flag = 1;
  drawMenuPanel(left, top, right, bottom);
  std::vector<const MenuEntry*> entries;
  for (const MenuEntry& e : kMenuEntries)
    if (e.menu == flag) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(),
            [](const MenuEntry* a, const MenuEntry* b) { return a->y < b->y; });
  for (const MenuEntry* e : entries) drawMenuText(e->text, e->x, e->y);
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
  for (const MenuEntry& e : kMenuEntries)
    if (e.text && !e.menu) drawMenuText(e.text, e.x, e.y);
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
  openMenu(&MenuStateRecord::fileMenuOpen, 2, 15, 125, 175);
}

void openCommandsMenu() {
  openMenu(&MenuStateRecord::commandsMenuOpen, 50, 15, 125, 175);
}

void openHelpMenu() {
  openMenu(&MenuStateRecord::helpMenuOpen, 130, 15, 200, 175);
}

}  // namespace zavo
