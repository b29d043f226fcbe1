// The menu bar across the top of the desktop, and MenuState.
#include <string>

#include "console/display/vga.h"
#include "shell/font.h"
#include "shell/menus.h"

namespace zavo {

MenuStateRecord MenuState;

namespace {

struct MenuTitle {
  const char* text;
  int16_t x, y;
};
constexpr MenuTitle kMenuTitles[] = {{"File", 1, 1}, {"Commands", 50, 1}, {"Help", 130, 1}};

}  // namespace

// Menu text is black (colour 512 keeps 0 in its low byte), never wrapped and never cut.
void drawMenuText(const char* text, int16_t x, int16_t y) {
  int16_t colour = 512, width = 1000, heightLimit = 1000;
  drawFontText(text, x, y, colour, width, heightLimit);
}

void drawMenuBar() {
  // The bar reaches well past both screen edges; the console clips it.
  fillBox(-3, 0, 2500, 15, 7);
  drawBox(-3, 0, 2500, 16, 8);
  fillBox(0, 17, 636, 19, 7);
  fillBox(1, 18, 637, 18, 15);
  for (const MenuTitle& title : kMenuTitles) drawMenuText(title.text, title.x, title.y);
}

}  // namespace zavo
