// The records of the program's top: the hot zones, the mouse as the main loop last read it, and
// whether start-up reached the desktop. They are the fields of one ShellState, a part of the
// machine (console/machine_part.h) reset as a whole; the code knows each by its own name, a
// reference to its field. What a click in each zone runs and the procedures the main loop hands
// pointer events to are the top's hooks, apart from the state (shell/hooks.h).
#pragma once

#include <array>
#include <cstdint>

#include "console/machine_part.h"
#include "desktop/menubar.h"
#include "desktop/state.h"
#include "desktop/windows.h"

namespace zavo {

// What a click in the zone of menu entry i (1-15) runs when its menu counts as open (titles
// need none): the action, then, when given, the dispatcher's own status text and desktop
// redraw.
struct ZoneAction {
  void (*action)();
  const char* statusAfter;
  bool redrawAfter;

  bool operator==(const ZoneAction&) const = default;
};
using ZoneActionTable = std::array<ZoneAction, kMenuEntries.size()>;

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
  MouseStateRecord mouseState;
  // Whether start-up came as far as the desktop. An error before it (a damaged splash picture)
  // leaves no captured font and no windows, so the recovery has to make them.
  bool desktopStarted;

  bool operator==(const ShellState&) const = default;
};
extern MachinePart<ShellState> ShellPart;
inline ShellState& Shell = ShellPart.value;

inline auto& HotZoneTable = ShellPart.value.hotZoneTable;
inline MouseStateRecord& MouseState = ShellPart.value.mouseState;

// The top's hooks. They hold the standard procedures unless a registration (shell/hooks.h)
// has put its own in; a reset of the state leaves them alone.
struct ShellHooksRecord {
  ZoneActionTable zoneActions = kStandardZoneActions;
  PointerHandlers mainLoopHandlers = kStandardPointerHandlers;
};
extern ShellHooksRecord ShellHooks;

inline const ZoneActionTable& ZoneActions = ShellHooks.zoneActions;
inline const PointerHandlers& MainLoopHandlers = ShellHooks.mainLoopHandlers;

}  // namespace zavo
