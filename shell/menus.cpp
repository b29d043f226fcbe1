// The hot zones and the click dispatch. A menu is only a picture (desktop/menubar); which one
// counts as open is MenuState, and the zones of the menu table are the only places that answer.
#include "shell/menus.h"

#include "commands/commands.h"
#include "console/services.h"
#include "desktop/menubar.h"
#include "desktop/windows.h"
#include "scripter/scripter.h"
#include "viewer/viewer.h"

namespace zavo {

namespace {

bool zoneContains(const HotZone& z, int16_t x, int16_t y) {
  return z.left < x && x < z.right && z.top < y && y < z.bottom;
}

}  // namespace

// What a click on each entry of the menu table runs, at the entry's place in it (the text in
// each comment is the table's). Functions of other files are linked addresses, so this is set
// up before any code runs.
constexpr ZoneActionTable kStandardZoneActions = {{
    {nullptr, nullptr, false},                                // 0
    {openFileMenu, nullptr, false},                           // "File"
    {openCommandInterpreter, nullptr, false},                 // "Command Prompt"
    {runScreenSaver, nullptr, false},                         // "Screen Saver"
    {changeColourScheme, nullptr, false},                     // "Change Colors"
    {endProgram, nullptr, false},                             // "Exit"
    {openCommandsMenu, nullptr, false},                       // "Commands"
    {deleteFile, nullptr, false},                             // "Delete"
    {runProgram, nullptr, false},                             // "Run"
    {makeDirectory, nullptr, false},                          // "Make Dir"
    {renameFile, nullptr, false},                             // "Rename"
    {formatFloppy, nullptr, false},                           // "Format"
    {openHelpMenu, nullptr, false},                           // "Help"
    {lookUpManualPage, "You Tried to read the help", false},  // "Manual"
    {runScripter, "You Ran The ZAVO Scripter.", true},        // "Run Scripter"
    {viewTextFile, nullptr, false},                           // "Text Viewer"
}};

void fillHotZoneTable() {
  for (size_t i = 1; i < kMenuEntries.size(); ++i) HotZoneTable[i] = kMenuEntries[i].zone;
}

void dispatchClick(int16_t x, int16_t y) {
  // Every zone in ascending order, no early exit: an action may open or close a menu, and the
  // zones after it see the state it left (so (60, 25) with File open runs only zone 2).
  for (int i = 1; i <= 100; ++i) {
    if (!zoneContains(HotZoneTable[i], x, y)) continue;
    // Zones 16-100 have no entry (and, zero-sized, never match).
    if (i >= static_cast<int>(kMenuEntries.size())) continue;
    const auto menu = kMenuEntries[i].menu;
    if (menu && MenuState.*menu != 1) continue;
    const ZoneAction& zone = ZoneActions[i];
    if (zone.action) zone.action();
    if (zone.statusAfter) StatusText = zone.statusAfter;
    if (zone.redrawAfter) redrawDesktop();
  }
}

}  // namespace zavo
