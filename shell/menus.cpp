// The hot zones and the click dispatch. A menu is only a picture (desktop/menubar); which one
// counts as open is MenuState, and the zones below are the only places that answer.
#include "shell/menus.h"

#include "commands/commands.h"
#include "console/services.h"
#include "desktop/menubar.h"
#include "desktop/windows.h"
#include "scripter/scripter.h"
#include "viewer/viewer.h"

namespace zavo {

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

bool zoneContains(const HotZone& z, int16_t x, int16_t y) {
  return z.left < x && x < z.right && z.top < y && y < z.bottom;
}

}  // namespace

// Index order, as the dispatcher tests them; 0 has no zone. Functions of other files are
// linked addresses, so this is set up before any code runs.
constexpr ZoneActionTable kStandardZoneActions = {{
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
}};

void fillHotZoneTable() {
  for (int i = 1; i <= 15; ++i) HotZoneTable[i] = kHotZones[i];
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
