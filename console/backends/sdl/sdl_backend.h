// The window backend: an SDL2 window that shows the VGA picture at 4:3, host keys and mouse as
// PC input, the speaker through SDL audio. Only this folder includes SDL.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/capture/capture.h"
#include "console/events/feed.h"
#include "console/input/codepage437.h"
#include "console/input/pointer.h"
#include "console/sound/speaker.h"

namespace zavo {

struct WindowOptions {
  int scale = 0;  // window size as a multiple of 640x480; 0 picks the largest that fits
  bool fullscreen = false;
  bool integerScaling = false;  // picture pixels shown as whole multiples only
  int volume = 100;             // the speaker's level in the window, 0 to 100
  bool mute = false;            // starts muted (the mute key toggles)
  bool pauseOnFocusLoss = false;
  std::filesystem::path screenshotDir;  // where F12 writes; empty: the working folder
  int screenshotScale = 1;              // F12 pictures at this many times 640x480
  // The file that keeps the window's place and size between runs; empty: none kept. With
  // placeGiven (the command line chose a scale or full screen) it is written but not read.
  std::filesystem::path placeFile;
  bool placeGiven = false;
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

// The window's place and size (in the display's points) and whether it was full screen, as
// kept between runs: one line "X Y WIDTH HEIGHT fullscreen|window".
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};
std::string windowPlaceText(const WindowPlace& place);
// Nothing for text that is not such a line, or a size below 320x240.
std::optional<WindowPlace> windowPlaceOfText(std::string_view text);
std::optional<WindowPlace> readWindowPlace(const std::filesystem::path& file);
// Written whole (a temporary renamed), its folder made if need be; false when it cannot be.
bool writeWindowPlace(const std::filesystem::path& file, const WindowPlace& place);

// The speaker's samples at `volume` percent (0 to 100); silence when muted.
void applyVolume(std::span<int16_t> samples, int volume, bool muted);

}  // namespace zavo
