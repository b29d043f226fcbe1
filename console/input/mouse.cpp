#include "console/input/mouse.h"

#include <algorithm>

#include "console/input/watch.h"
#include "console/pacing.h"

namespace zavo {

MachinePart<MouseDriver> MousePart{"mouse driver", MachineLayer::input};

// A driver reset hides the pointer and puts it in the middle of the screen; the buttons are
// what the hardware says they are.
void mouseReset() {
  Mouse.showCounter = -1;
  Mouse.x = 320;
  Mouse.y = 240;
}

void mouseShow() {
  if (Mouse.showCounter < 0) ++Mouse.showCounter;
}

void mouseHide() {
  --Mouse.showCounter;
}

bool mousePointerShown() {
  return Mouse.showCounter >= 0;
}

MouseReading mouseRead() {
  pollInput(PollSite("mouseRead"));
  return {Mouse.buttons, Mouse.x, Mouse.y};
}

void mouseMoveTo(int x, int y) {
  const int beforeX = Mouse.x, beforeY = Mouse.y;
  Mouse.x = std::clamp(x, 0, 639);
  Mouse.y = std::clamp(y, 0, 479);
  if (Mouse.x != beforeX || Mouse.y != beforeY) noteInputArrived();
  // Against the driver's own position, which a reset also moves: a replay is in the same state.
  if ((Mouse.x != beforeX || Mouse.y != beforeY) && Watch.pointer) {
    Watch.pointer(Mouse.x, Mouse.y);
  }
  if ((Mouse.x != beforeX || Mouse.y != beforeY) && Mouse.listener)
    Mouse.listener(Mouse.x, Mouse.y, Mouse.buttons, 0);
}

void mouseSetButtons(int buttons) {
  if ((buttons & 3) != Mouse.buttons) noteInputArrived();
  if (Watch.buttons) Watch.buttons(Mouse.buttons, buttons & 3);
  const int before = Mouse.buttons;
  Mouse.buttons = buttons & 3;
  if (before != Mouse.buttons && Mouse.listener) Mouse.listener(Mouse.x, Mouse.y, Mouse.buttons, 0);
}

void mouseWheel(int steps) {
  if (steps != 0) noteInputArrived();
  if (steps != 0 && Watch.wheel) Watch.wheel(steps);
  if (steps != 0 && Mouse.listener) Mouse.listener(Mouse.x, Mouse.y, Mouse.buttons, steps);
}

}  // namespace zavo
