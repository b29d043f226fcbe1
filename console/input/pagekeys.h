// The keys the line editor lets a group above it take first, and the mouse's wheel and buttons
// while it waits: the terminal's history pages back with Shift+PgUp and Shift+PgDn and the wheel
// at the interpreter's prompt too, after its programs ended, and a button gives the live screen
// back there as it does while a program runs, and the text on the screen is selected there as
// it is over a program's. A group above installs itself here for as long as a HookScope
// (console/hook.h) of it lives, so that input/ includes nothing above it.
#pragma once

#include <string_view>

#include "console/machine_part.h"

namespace zavo {

struct LineEditorKeys {
  // True when the key was taken and the line editor must not see it.
  bool (*take)(std::string_view keyText) = nullptr;
  // The wheel's steps (up positive), as the mouse driver's listener hears them, while the line
  // editor waits for a key and no one else listens to the driver.
  void (*wheel)(int steps) = nullptr;
  // A mouse button went down, at the same times.
  void (*pressed)() = nullptr;
  // The pointer moved or a button changed, at the same times, after `pressed`: the selection
  // of the text on the screen.
  void (*mouse)(int x, int y, int buttons) = nullptr;

  bool operator==(const LineEditorKeys&) const = default;
};

// The taker in use; an empty one takes nothing.
extern MachinePart<LineEditorKeys> PageKeysPart;
inline LineEditorKeys& PageKeys = PageKeysPart.value;

}  // namespace zavo
