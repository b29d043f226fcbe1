// The mouse driver: a position in 640x480 pixels, a button mask and a show counter.
// The pointer is drawn by the backend over the picture while shown; it never enters the
// frame buffer.
#pragma once

namespace zavo {

struct MouseDriver {
  int x = 0, y = 0;      // 0-639, 0-479
  int buttons = 0;       // bit 0 left, bit 1 right
  int showCounter = -1;  // the pointer shows while the counter is 0; starts hidden
};

extern MouseDriver Mouse;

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

}  // namespace zavo
