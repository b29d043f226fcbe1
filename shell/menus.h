// The hot zones, the menus, the click dispatch, the menu bar and MenuState.
#pragma once

#include <cstdint>

namespace zavo {

struct HotZone {
  int16_t left, top, right, bottom;
};
extern HotZone HotZoneTable[101];

struct MenuStateRecord {
  int16_t fileMenuOpen, commandsMenuOpen, helpMenuOpen;
};
extern MenuStateRecord MenuState;

void resetMenus();
void fillHotZoneTable();  // entries 1-15, done by start-up
void drawMenuBar();
void drawMenuPanel(float left, float top, float right, float bottom);
void openFileMenu();
void openCommandsMenu();
void openHelpMenu();
void dispatchClick(int16_t x, int16_t y);

}  // namespace zavo
