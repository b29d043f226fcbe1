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
// A menu title or entry: black, never wrapped, never cut.
void drawMenuText(const char* text, int16_t x, int16_t y);
void drawMenuPanel(float left, float top, float right, float bottom);
void openFileMenu();
void openCommandsMenu();
void openHelpMenu();
void dispatchClick(int16_t x, int16_t y);

// What a click in zone i (1-15) runs when the menu flag `needsOpen` is 1 (titles need none):
// the action, then, when given, the dispatcher's own status text and desktop redraw.
// resetMenus puts the standard table back; tests may put recorders in its place.
struct ZoneAction {
  int16_t MenuStateRecord::*needsOpen;
  void (*action)();
  const char* statusAfter;
  bool redrawAfter;
};
extern ZoneAction ZoneActions[16];

}  // namespace zavo
