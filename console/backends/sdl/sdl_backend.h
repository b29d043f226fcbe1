// The window backend: an SDL2 window that shows the VGA picture at 4:3, host keys and mouse as
// PC input, the speaker through SDL audio. Only this folder includes SDL.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/events/feed.h"
#include "console/input/codepage437.h"
#include "console/input/pointer.h"
#include "console/sound/speaker.h"

namespace zavo {

struct WindowOptions {
  int scale = 0;  // window size as a multiple of 640x480; 0 picks the largest that fits
  bool fullscreen = false;
  bool integerScaling = false;  // picture pixels shown as whole multiples only
};

// Opens the window (and the audio device, if there is one). With a feed that has events, the
// feed runs at every poll in real time. Throws std::runtime_error when no window can be made.
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options, EventFeed feed);

// The plain pieces of the backend, tested without a window.

// A host key that gives no text (SDL key code and modifiers) as a PC key text: Enter, Esc,
// Backspace, Tab, the extended keys, the keypad without Num Lock, Ctrl with a letter. Empty
// for keys that arrive as text or mean nothing to a PC.
std::string pcKeyOfHostKey(int32_t sym, uint16_t mod);

// Where a picture of the mode's size goes in an output of outWidth x outHeight pixels: the
// largest 4:3 box, centred, the rest black (320x200 and 640x400 have tall pixels on a 4:3
// monitor). With integerScaling every picture pixel becomes a whole number of output pixels
// across and down: the largest such box whose shape is nearest 4:3, which for 640x480 is 4:3
// itself; when not even one output pixel a picture pixel fits, the 4:3 box again.
struct PictureBox {
  int x, y, width, height;
};
PictureBox pictureBox(int outWidth, int outHeight, int pictureWidth, int pictureHeight,
                      bool integerScaling);

// A point of the output (pixels) as a mouse driver position, clamped to 0-639, 0-479.
struct DesktopPoint {
  int x, y;
};
DesktopPoint desktopPointAt(const PictureBox& box, double outX, double outY);

}  // namespace zavo
