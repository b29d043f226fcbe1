// The hot zones, the drop-down menus and the click dispatch. A menu is only a picture; which
// one counts as open is MenuState, and the zones below are the only places that answer.
#include "shell/menus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "commands/commands.h"
#include "console/display/vga.h"
#include "console/services.h"
#include "scripter/scripter.h"
#include "shell/font.h"
#include "shell/program.h"
#include "shell/windows.h"
#include "viewer/viewer.h"

namespace zavo {

HotZone HotZoneTable[101];

namespace {

// Entries 1-15, in index order (not screen order: 14 and 15 are File entries).
constexpr HotZone kHotZones[16] = {
    {0, 0, 0, 0},         //
    {1, 1, 30, 15},       // 1  title "File"
    {6, 20, 117, 35},     // 2  "Command Prompt"
    {6, 40, 100, 55},     // 3  "Screen Saver"
    {6, 60, 110, 75},     // 4  "Change Colors"
    {6, 120, 40, 135},    // 5  "Exit"
    {50, 0, 115, 15},     // 6  title "Commands"
    {55, 20, 102, 36},    // 7  "Delete"
    {55, 40, 78, 52},     // 8  "Run"
    {55, 60, 120, 72},    // 9  "Make Dir"
    {55, 80, 102, 92},    // 10 "Rename"
    {55, 100, 102, 112},  // 11 "Format"
    {130, 1, 160, 15},    // 12 title "Help"
    {135, 20, 180, 36},   // 13 "Manual"
    {6, 80, 100, 95},     // 14 "Run Scripter"
    {6, 100, 90, 115},    // 15 "Text Viewer"
};

struct MenuEntry {
  const char* text;
  int16_t x, y;
};

constexpr MenuEntry kFileEntries[] = {{"Command Prompt", 6, 20}, {"Screen Saver", 6, 40},
                                      {"Change Colors", 6, 60},  {"Run Scripter", 6, 80},
                                      {"Text Viewer", 6, 100},   {"Exit", 6, 120}};
constexpr MenuEntry kCommandsEntries[] = {{"Delete", 55, 20},
                                          {"Run", 55, 40},
                                          {"Make Dir", 55, 60},
                                          {"Rename", 55, 80},
                                          {"Format", 55, 100}};
constexpr MenuEntry kHelpEntries[] = {{"Manual", 135, 20}};

// Redraws the desktop (which closes every menu), marks `flag` open and unrolls the panel.
template <size_t N>
void openMenu(int16_t MenuStateRecord::*flag, float left, float top, float right, float bottom,
              const MenuEntry (&entries)[N]) {
  redrawDesktop();
  MenuState = {0, 0, 0};
  MenuState.*flag = 1;
  drawMenuPanel(left, top, right, bottom);
  for (const MenuEntry& e : entries) drawMenuText(e.text, e.x, e.y);
}

bool zoneContains(const HotZone& z, int16_t x, int16_t y) {
  return z.left < x && x < z.right && z.top < y && y < z.bottom;
}

}  // namespace

// Index order, as the dispatcher tests them; 0 has no zone. Functions of other files are
// linked addresses, so this is set up before any code runs.
ZoneAction ZoneActions[16] = {
    {nullptr, nullptr, nullptr, false},       // 0
    {nullptr, openFileMenu, nullptr, false},  // 1  title "File"
    {&MenuStateRecord::fileMenuOpen, openCommandInterpreter, nullptr,
     false},                                                               // 2  "Command Prompt"
    {&MenuStateRecord::fileMenuOpen, runScreenSaver, nullptr, false},      // 3  "Screen Saver"
    {&MenuStateRecord::fileMenuOpen, changeColourScheme, nullptr, false},  // 4  "Change Colors"
    {&MenuStateRecord::fileMenuOpen, endProgram, nullptr, false},          // 5  "Exit"
    {nullptr, openCommandsMenu, nullptr, false},                           // 6  title "Commands"
    {&MenuStateRecord::commandsMenuOpen, deleteFile, nullptr, false},      // 7  "Delete"
    {&MenuStateRecord::commandsMenuOpen, runProgram, nullptr, false},      // 8  "Run"
    {&MenuStateRecord::commandsMenuOpen, makeDirectory, nullptr, false},   // 9  "Make Dir"
    {&MenuStateRecord::commandsMenuOpen, renameFile, nullptr, false},      // 10 "Rename"
    {&MenuStateRecord::commandsMenuOpen, formatFloppy, nullptr, false},    // 11 "Format"
    {nullptr, openHelpMenu, nullptr, false},                               // 12 title "Help"
    {&MenuStateRecord::helpMenuOpen, lookUpManualPage, "You Tried to read the help",
     false},  // 13 "Manual"
    {&MenuStateRecord::fileMenuOpen, runScripter, "You Ran The ZAVO Scripter.",
     true},                                                          // 14 "Run Scripter"
    {&MenuStateRecord::fileMenuOpen, viewTextFile, nullptr, false},  // 15 "Text Viewer"
};

namespace {
// The standard table, for resetMenus after a test has put recorders in.
const std::array<ZoneAction, 16> kStandardZoneActions = std::to_array(ZoneActions);
}  // namespace

void resetMenus() {
  std::memset(HotZoneTable, 0, sizeof HotZoneTable);
  MenuState = {0, 0, 0};
  std::copy(std::begin(kStandardZoneActions), std::end(kStandardZoneActions), ZoneActions);
}

void fillHotZoneTable() {
  for (int i = 1; i <= 15; ++i) HotZoneTable[i] = kHotZones[i];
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

void dispatchClick(int16_t x, int16_t y) {
  // Every zone in ascending order, no early exit: an action may open or close a menu, and the
  // zones after it see the state it left (so (60, 25) with File open runs only zone 2).
  for (int i = 1; i <= 100; ++i) {
    if (!zoneContains(HotZoneTable[i], x, y)) continue;
    if (i >= 16) continue;  // zones 16-100 have no action (and, zero-sized, never match)
    const ZoneAction& zone = ZoneActions[i];
    if (zone.needsOpen && MenuState.*zone.needsOpen != 1) continue;
    if (zone.action) zone.action();
    if (zone.statusAfter) StatusText = zone.statusAfter;
    if (zone.redrawAfter) redrawDesktop();
  }
}

}  // namespace zavo
