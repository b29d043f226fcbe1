// The mouse over the terminal: a program that asked for mouse reports gets its clicks, drags and
// wheel as a terminal encodes them; otherwise the left button selects text (selection.h), the
// wheel pages the history, and on the alternate screen it sends the cursor keys.
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/input/mouse.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/terminal/terminal_internal.h"

namespace zavo {

namespace {

// What a terminal sends for the mouse, as libvterm encodes it for the modes the program set
// (clicks, drags, every move; the old bytes or the SGR form).
void reportMouse(VTermPos at, int buttons, int wheel) {
  vterm_mouse_move(Terminal.vt, at.row, at.col, VTERM_MOD_NONE);
  for (int step = 0; step < std::abs(wheel); ++step)
    vterm_mouse_button(Terminal.vt, wheel > 0 ? 4 : 5, true, VTERM_MOD_NONE);
  static constexpr std::pair<int, int> kButtons[] = {{1, 1}, {2, 3}};
  for (const auto& [bit, button] : kButtons) {
    if ((buttons & bit) != (Terminal.reportedButtons & bit))
      vterm_mouse_button(Terminal.vt, button, (buttons & bit) != 0, VTERM_MOD_NONE);
  }
  Terminal.reportedButtons = buttons;
}

// The driver's position is in 640x480 whatever the mode (80x25 cells are 8 by 19.2 of it).
VTermPos cellAt(int x, int y) {
  return {std::clamp(y * Terminal.rows / 480, 0, Terminal.rows - 1),
          std::clamp(x * Terminal.columns / 640, 0, Terminal.columns - 1)};
}

// The wheel over a full-screen program that did not ask for the mouse: the cursor keys, so
// that a pager or an editor scrolls.
void wheelAsCursorKeys(int wheel) {
  const int steps = std::min(std::abs(wheel), 100);
  for (int key = 0; key < steps * kWheelLines; ++key)
    vterm_keyboard_key(Terminal.vt, wheel > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN, VTERM_MOD_NONE);
}

}  // namespace

// The mouse driver's listener while the terminal is open. A program that asked for the mouse
// gets it, unless Shift is held (or a selection is being dragged): then it selects, as it
// always does for a program that did not ask, and the wheel pages the history. A button gives
// the live screen back first, as a key does. The alternate screen has no history of its own:
// there the wheel is the cursor keys, unless that is turned off.
void mouseChanged(int x, int y, int buttons, int wheel) {
  if (!Terminal.vt) return;
  const VTermPos at = cellAt(x, y);
  if (buttons != Terminal.reportedButtons) leaveScrollback();
  if (Terminal.mouseMode != VTERM_PROP_MOUSE_NONE && !Mouse.shift && !selectionDragging()) {
    reportMouse(at, buttons, wheel);
    return;
  }
  Terminal.reportedButtons = buttons;
  if (wheel == 0) {
    hideMark();
    selectWithMouse(x, y, buttons);
    showMark();
  } else if (selectionDragging()) {
    return;
  } else if (!Terminal.alternate) {
    wheelScrollback(wheel);
  } else if (AlternateScroll && Terminal.mouseMode == VTERM_PROP_MOUSE_NONE) {
    wheelAsCursorKeys(wheel);
  }
}

}  // namespace zavo
