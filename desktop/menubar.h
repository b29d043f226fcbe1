// The menu bar and the drop-down menus as pictures, drawn from the one table of their entries.
// Which menu counts as open is MenuState (desktop/state.h); what a click on an entry runs is the
// top's (shell/menus.cpp), named there by the entry's text.
#pragma once

#include <array>
#include <cstdint>

#include "desktop/state.h"

namespace zavo {

// Where a click answers: strictly inside the edges.
struct HotZone {
  int16_t left, top, right, bottom;

  bool operator==(const HotZone&) const = default;
};

// A menu title or an entry of a drop-down menu: its text and where it is drawn, the zone a click
// on it answers in, and for an entry the menu that must count as open for the click to run it.
struct MenuEntry {
  const char* text;
  int16_t x, y;
  HotZone zone;
  int16_t MenuStateRecord::*menu;  // nullptr for a title
};

// In index order, the order in which the top tests the zones (not screen order: 14 and 15 are
// File entries, drawn above Exit); 0 has no zone. The zones were measured on the screen, so they
// are not the texts' boxes.
inline constexpr std::array<MenuEntry, 16> kMenuEntries{{
    {nullptr, 0, 0, {0, 0, 0, 0}, nullptr},
    {"File", 1, 1, {1, 1, 30, 15}, nullptr},
    {"Command Prompt", 6, 20, {6, 20, 117, 35}, &MenuStateRecord::fileMenuOpen},
    {"Screen Saver", 6, 40, {6, 40, 100, 55}, &MenuStateRecord::fileMenuOpen},
    {"Change Colors", 6, 60, {6, 60, 110, 75}, &MenuStateRecord::fileMenuOpen},
    {"Exit", 6, 120, {6, 120, 40, 135}, &MenuStateRecord::fileMenuOpen},
    {"Commands", 50, 1, {50, 0, 115, 15}, nullptr},
    {"Delete", 55, 20, {55, 20, 102, 36}, &MenuStateRecord::commandsMenuOpen},
    {"Run", 55, 40, {55, 40, 78, 52}, &MenuStateRecord::commandsMenuOpen},
    {"Make Dir", 55, 60, {55, 60, 120, 72}, &MenuStateRecord::commandsMenuOpen},
    {"Rename", 55, 80, {55, 80, 102, 92}, &MenuStateRecord::commandsMenuOpen},
    {"Format", 55, 100, {55, 100, 102, 112}, &MenuStateRecord::commandsMenuOpen},
    {"Help", 130, 1, {130, 1, 160, 15}, nullptr},
    {"Manual", 135, 20, {135, 20, 180, 36}, &MenuStateRecord::helpMenuOpen},
    {"Run Scripter", 6, 80, {6, 80, 100, 95}, &MenuStateRecord::fileMenuOpen},
    {"Text Viewer", 6, 100, {6, 100, 90, 115}, &MenuStateRecord::fileMenuOpen},
}};

void drawMenuBar();
// A menu title or entry: black, never wrapped, never cut.
void drawMenuText(const char* text, int16_t x, int16_t y);
void drawMenuPanel(float left, float top, float right, float bottom);
// Each redraws the desktop (which closes every menu), marks its menu open and unrolls it.
void openFileMenu();
void openCommandsMenu();
void openHelpMenu();

}  // namespace zavo
