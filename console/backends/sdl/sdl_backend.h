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
#include "console/backends/headless/headless.h"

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

// Typed text from the host (UTF-8) as PC characters (code page 437); characters without a
// code are dropped, and so are malformed sequences.
std::string utf8ToCodePage437(std::string_view text);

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

// The speaker: square waves at a fixed rate, from a queue of tones that the audio device
// drains. The wave keeps its phase from tone to tone and fractions of a sample carry over, so
// that many short tones add up to their exact length.
constexpr int kSpeakerRate = 44100;
constexpr int16_t kSpeakerAmplitude = 3000;  // quiet: about a tenth of full scale

struct SpeakerQueue {
  struct Part {
    double frequency;
    int64_t samples;
  };
  std::deque<Part> parts;
  uint32_t phase = 0;      // where the wave is in its period, a whole period being 2^32
  double sampleCarry = 0;  // the fraction of a sample owed by earlier tones
};
// Frequencies that cannot sound at this rate (0 and below, or at or above half the rate) are
// silence; a negative or not-a-number length is none.
void queueSpeakerTone(SpeakerQueue& queue, const Tone& tone);
// Fills `out` from the queue, taking what it plays; silence once the queue is empty.
void fillSpeakerSamples(SpeakerQueue& queue, std::span<int16_t> out);

// The pointer arrow, drawn over the picture in 640x480 desktop pixels with its tip at the
// driver's position: '#' black outline, '.' white, ' ' transparent.
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = 19;
extern const char* const kArrowShape[kArrowHeight];

}  // namespace zavo
