// The mouse driver: a position in 640x480 pixels, a button mask and a show counter.
// The pointer is drawn by the backend over the picture while shown; it never enters the
// frame buffer.
#pragma once

#include "console/machine_part.h"

namespace zavo {

// Who hears each change of the driver as it happens, however many come between two polls:
// the terminal, which reports them to a program that asked. A listener is installed for as long
// as a HookScope (console/hook.h) of it lives. `wheel` is the wheel's steps
// (positive: away from the user, up), 0 for a move or a button.
using MouseListener = void (*)(int x, int y, int buttons, int wheel);

struct MouseDriver {
  int x = 0, y = 0;      // 0-639, 0-479
  int buttons = 0;       // bit 0 left, bit 1 right
  int showCounter = -1;  // the pointer shows while the counter is 0; starts hidden
  bool shift = false;    // Shift held with the mouse, as the backend last saw it
  MouseListener listener = nullptr;

  bool operator==(const MouseDriver&) const = default;
};

extern MachinePart<MouseDriver> MousePart;
inline MouseDriver& Mouse = MousePart.value;

struct MouseReading {
  int buttons, x, y;
};

void mouseReset();  // hidden, centred, buttons up
void mouseShow();   // counter + 1, up to 0
void mouseHide();   // counter - 1
bool mousePointerShown();
// Each call is a poll: the backend delivers input first.
MouseReading mouseRead();

// Backends move the pointer (clamped to the screen) and set the buttons.
void mouseMoveTo(int x, int y);
void mouseSetButtons(int buttons);
// The wheel turned: no driver of the time knew one, so only the listener hears it.
void mouseWheel(int steps);

}  // namespace zavo
