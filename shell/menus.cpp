// The hot zones and the click dispatch. A menu is only a picture (desktop/menubar); which one
// counts as open is MenuState, and the zones of the menu table are the only places that answer.
#include "shell/menus.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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

// What a click on each entry of the menu table runs, named by the entry's text: the table's
// order is the desktop's, and an entry left without a command, or a command for no entry, does
// not compile.
struct EntryCommand {
  std::string_view entry;
  ZoneAction action;
};
constexpr EntryCommand kEntryCommands[] = {
    {"File", {openFileMenu, nullptr, false}},
    {"Command Prompt", {openCommandInterpreter, nullptr, false}},
    {"Screen Saver", {runScreenSaver, nullptr, false}},
    {"Change Colors", {changeColourScheme, nullptr, false}},
    {"Run Scripter", {runScripter, "You Ran The ZAVO Scripter.", true}},
    {"Text Viewer", {viewTextFile, nullptr, false}},
    {"Exit", {endProgram, nullptr, false}},
    {"Commands", {openCommandsMenu, nullptr, false}},
    {"Delete", {deleteFile, nullptr, false}},
    {"Run", {runProgram, nullptr, false}},
    {"Make Dir", {makeDirectory, nullptr, false}},
    {"Rename", {renameFile, nullptr, false}},
    {"Format", {formatFloppy, nullptr, false}},
    {"Help", {openHelpMenu, nullptr, false}},
    {"Manual", {lookUpManualPage, "You Tried to read the help", false}},
};

// The commands in the menu table's order; throwing stops the compilation.
consteval ZoneActionTable zoneActionsOfTheEntries() {
  ZoneActionTable actions{};
  size_t found = 0;
  for (size_t i = 0; i < kMenuEntries.size(); ++i) {
    if (!kMenuEntries[i].text) continue;
    const std::string_view text = kMenuEntries[i].text;
    const auto command = std::find_if(std::begin(kEntryCommands), std::end(kEntryCommands),
                                      [&](const EntryCommand& c) { return c.entry == text; });
    if (command == std::end(kEntryCommands)) throw "a menu entry without a command";
    actions[i] = command->action;
    ++found;
  }
  if (found != std::size(kEntryCommands)) throw "a command for no menu entry";
  return actions;
}

}  // namespace

// Functions of other files are linked addresses, so this is set up before any code runs.
constexpr ZoneActionTable kStandardZoneActions = zoneActionsOfTheEntries();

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
