// The VGA model: screen modes 12, 13 and 0, the DAC palette, the frame buffers and the
// drawing operations. Plain code shared by every backend; no window or host code here.
//
//   mode 12: 640x480, 16 colours, one byte per pixel (0-15) in Vga.pixels, text 80x30 of 8x16
//   mode 13: 320x200, 256 colours, one byte per pixel at y*320+x in Vga.pixels, text 40x25 of 8x8
//   mode 0:  80x25 text, 8 pages of character/attribute cells, cells of 8x16 when shown
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/machine_part.h"

namespace zavo {

constexpr int kTextPages = 8;
constexpr int kTextPageRows = 25;
constexpr int kTextPageColumns = 80;

struct TextCell {
  uint8_t character;
  uint8_t attribute;  // low nibble foreground, high nibble background (bit 7 blink)

  bool operator==(const TextCell&) const = default;
};

struct VgaState {
  int mode;                   // 12, 13 or 0
  int width, height;          // pixels of the graphics modes; 640x400 for mode 0 (its shown size)
  uint8_t pixels[640 * 480];  // modes 12 and 13; mode 13 uses the first 64000 bytes
  TextCell pages[kTextPages][kTextPageRows * kTextPageColumns];
  int activePage, visiblePage;  // mode 0: printing goes to activePage, visiblePage is shown

  uint8_t palette[256][3];  // DAC: red, green, blue, 6 bits each (0-63)
  int paletteIndex;         // the DAC write index
  int paletteComponent;     // 0 red, 1 green, 2 blue: the next component written

  // Text state (rows and columns from 1).
  int foreground, background;
  int cursorRow, cursorColumn;
  int viewportFirst, viewportLast;
  int textRows, textColumns;

  // Bumped on every change to what is shown, so a backend presents only changed frames, and a
  // mode set finds nothing drawn since the last one.
  uint64_t frameVersion;
  // Bumped with frameVersion by every single point plotted on the screen: a backend may show a
  // change made only of a few points a little later, and so present less often.
  uint64_t pointsPlotted;

  // What a mode set need not clear again. Every pixel is 0 and every page blank after a mode set
  // while frameVersion is still what it left (blank); the pages are blank too while pagesBlank,
  // since only mode 0 writes to them.
  bool blank;
  uint64_t blankFrame;
  bool pagesBlank;
  // The bytes of pixels that may not be 0: every pixel outside writtenBegin..writtenEnd - 1 is 0
  // while frameVersion is still writtenFrame. Each drawing widens the range by the bytes it
  // writes as it writes them (noteWritten), each clear narrows it, and the clears fill only what
  // lies inside it. A change made any other way (frameVersion bumped alone, as by a writer
  // outside the display) leaves writtenFrame behind, and then nothing is known until the next
  // mode set, which clears every pixel. The range is empty when writtenBegin >= writtenEnd.
  size_t writtenBegin, writtenEnd;
  uint64_t writtenFrame;

  bool operator==(const VgaState&) const = default;
};

extern MachinePart<VgaState> VgaPart;
inline VgaState& Vga = VgaPart.value;

constexpr size_t kPixelBytes = sizeof VgaState::pixels;

// A change to what is shown that bumps frameVersion by `versions` and writes no pixel outside
// bytes begin..end - 1 (none when begin >= end). Called before or as the bytes are written.
inline void noteWritten(size_t begin, size_t end, uint64_t versions = 1) {
  if (Vga.writtenFrame == Vga.frameVersion) {
    if (begin < end) {
      const bool empty = Vga.writtenBegin >= Vga.writtenEnd;
      if (empty || begin < Vga.writtenBegin) Vga.writtenBegin = begin;
      if (empty || end > Vga.writtenEnd) Vga.writtenEnd = end;
    }
    Vga.writtenFrame += versions;
  }
  Vga.frameVersion += versions;
}

// noteWritten of the whole screen rows top..bottom of the current mode, held to the screen.
inline void noteWrittenRows(int64_t top, int64_t bottom, uint64_t versions = 1) {
  top = top < 0 ? 0 : top;
  bottom = bottom >= Vga.height ? Vga.height - 1 : bottom;
  if (top > bottom) {
    noteWritten(0, 0, versions);
    return;
  }
  noteWritten(size_t(top) * size_t(Vga.width), size_t(bottom + 1) * size_t(Vga.width), versions);
}

// Sets the pixels from byte begin to byte end to 0 (a change to what is shown), filling only
// those that may not be 0 already.
void clearPixels(size_t begin, size_t end);

// Back to the state at power-on: mode 12 set up, as the program finds the display.
void resetVga();

// Enters the mode (12, 13 or 0) and clears it: the text viewport becomes the whole screen, the
// cursor goes to the top left and the mode's start palette is restored. In mode 0, activePage
// and visiblePage (0-7) choose the pages; any other mode raises "Illegal function call".
void setScreenMode(int mode, int activePage = 0, int visiblePage = 0);

// The DAC registers: setPaletteIndex sets the write index and starts at red; each
// writePaletteComponent stores value AND 63 and moves on, the index advancing after blue.
void setPaletteIndex(int index);
void writePaletteComponent(int value);
// A writePaletteComponent for each value, in order.
void writePaletteComponents(std::span<const uint8_t> values);
// The standard start palettes (6-bit components).
void loadStartPalette(int mode);

// Mode 13 frame buffer: offsets 0-63999; others change nothing. Other modes ignore it.
void writeVideoByte(int32_t offset, int value);

// Drawing. Coordinates are real pixel positions rounded to nearest (halves to even); corners
// may come in either order and both are included; everything is clipped to the screen. The
// colour keeps its low 8 bits; in mode 12 any value 16-255 draws as 15. In mode 0 every one of
// these raises "Illegal function call".
void plot(float x, float y, int colour);
// Rows of eight points from (x, y) down, a mask a row: a point for each set bit (bit 7 at x).
// The same pixels, charges and counts as a plot for each point in turn, made at once.
void plotRowMasks(int x, int y, std::span<const uint8_t> masks, int colour);
void drawLine(float x1, float y1, float x2, float y2, int colour);
void drawBox(float x1, float y1, float x2, float y2, int colour);  // outline
void fillBox(float x1, float y1, float x2, float y2, int colour);
void drawCircle(float x, float y, float radius, int colour);  // round on a 4:3 screen
int readPixel(float x, float y);                              // -1 outside the screen
// readPixel of (x, y), (x + 1, y), ... for each entry of `out`, charged as those calls are.
void readPixelRow(int x, int y, std::span<int> out);
// Rows of eight points from (x, y) down read back as masks, a row each: a bit set (bit 7 at x)
// for each point whose readPixel is not 0. Charged as a readPixelRow of eight for each row.
void readPixelMasks(int x, int y, std::span<uint8_t> masks);

// Block copies: captureBlock stores the rectangle (both corners included) in the buffer;
// putBlock draws it back with its top left at (x, y), replacing the pixels. A block that does
// not lie wholly on the screen or does not fit the buffer raises "Illegal function call".
void captureBlock(float x1, float y1, float x2, float y2, std::span<int16_t> buffer);
void putBlock(float x, float y, std::span<const int16_t> buffer);

// Mode 0: copies page `from` onto page `to` (0-7).
void copyPage(int from, int to);

// The colour of a pixel as shown now, as 8-bit RGB (component v becomes (v << 2) | (v >> 4)).
// For mode 0 this renders the visible page's cell glyphs; the cursor is never drawn.
struct Rgb {
  uint8_t r, g, b;

  bool operator==(const Rgb&) const = default;
};
Rgb shownPixel(int x, int y);
// The whole shown picture, Vga.width x Vga.height, row by row.
void renderShownPicture(std::span<Rgb> out);
// The same as 32-bit pixels 0xFFRRGGBB, each row `pitch` bytes after the one before: straight
// into a window's texture, with no picture of its own between.
void renderShownPicture32(uint8_t* out, ptrdiff_t pitch);

}  // namespace zavo
