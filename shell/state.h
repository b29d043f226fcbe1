// The records of the program's top: the hot zones and what a click in each runs, the mouse as
// the main loop last read it, and the procedures it hands pointer events to. They are the fields
// of one ShellState, reset as a whole; the code knows each by its own name, a reference to its
// field. ShellState is a part of the machine (console/machine_part.h). Tests may put recorders in
// place of the zone actions and the pointer handlers.
#pragma once

#include <array>
#include <cstdint>

#include "console/machine_part.h"
#include "desktop/state.h"
#include "desktop/windows.h"

namespace zavo {

struct HotZone {
  int16_t left, top, right, bottom;

  bool operator==(const HotZone&) const = default;
};

// What a click in zone i (1-15) runs when the menu flag `needsOpen` is 1 (titles need none):
// the action, then, when given, the dispatcher's own status text and desktop redraw.
struct ZoneAction {
  int16_t MenuStateRecord::*needsOpen;
  void (*action)();
  const char* statusAfter;
  bool redrawAfter;

  bool operator==(const ZoneAction&) const = default;
};
using ZoneActionTable = std::array<ZoneAction, 16>;

struct MouseStateRecord {
  int16_t x, y;  // as last polled
  int16_t previousX, previousY;
  int16_t lastButtons;

  bool operator==(const MouseStateRecord&) const = default;
};

// The procedures the main loop hands pointer events to: the window handling and the click
// dispatcher.
struct PointerHandlers {
  void (*windows)(PointerAction action, int16_t x, int16_t y);
  void (*click)(int16_t x, int16_t y);

  bool operator==(const PointerHandlers&) const = default;
};

extern const ZoneActionTable kStandardZoneActions;      // the menus' entries (shell/menus.cpp)
extern const PointerHandlers kStandardPointerHandlers;  // the windows and the menus

struct ShellState {
  HotZone hotZoneTable[101];  // entries 1-15 filled by start-up
  ZoneActionTable zoneActions = kStandardZoneActions;
  MouseStateRecord mouseState;
  PointerHandlers mainLoopHandlers = kStandardPointerHandlers;
  // Whether start-up came as far as the desktop. An error before it (a damaged splash picture)
  // leaves no captured font and no windows, so the recovery has to make them.
  bool desktopStarted;

  bool operator==(const ShellState&) const = default;
};
extern MachinePart<ShellState> ShellPart;
inline ShellState& Shell = ShellPart.value;

inline auto& HotZoneTable = ShellPart.value.hotZoneTable;
inline ZoneActionTable& ZoneActions = ShellPart.value.zoneActions;
inline MouseStateRecord& MouseState = ShellPart.value.mouseState;
inline PointerHandlers& MainLoopHandlers = ShellPart.value.mainLoopHandlers;

}  // namespace zavo
