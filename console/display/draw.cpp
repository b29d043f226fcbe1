// The drawing operations of the graphics modes: points, lines, boxes, circles, pixel reads and
// block copies, all clipped to the screen.
//
// Coordinates arrive as reals and are rounded to the nearest pixel, halves to even. Far-off
// coordinates are first held within +-kFar, which keeps the integer arithmetic exact and
// changes nothing that lands on the screen for any sensible input.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/display/row_masks.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/pacing.h"

namespace zavo {

namespace {

constexpr int64_t kFar = 1 << 24;

int64_t toPixel(float v) {
  if (std::isnan(v)) return kFar;  // nowhere near the screen
  const float r = std::nearbyint(v);
  if (r <= -kFar) return -kFar;
  if (r >= kFar) return kFar;
  return static_cast<int64_t>(r);
}

void requireGraphics() {
  if (Vga.mode == 0) raiseError(kIllegalFunctionCall);
}

// The colour keeps its low 8 bits; mode 12 has 16 colours and shows 16-255 as 15.
uint8_t drawingColour(int colour) {
  const int c = colour & 255;
  return static_cast<uint8_t>(Vga.mode == 12 && c > 15 ? 15 : c);
}

bool onScreen(int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < Vga.width && y < Vga.height;
}

// Sets one pixel if it is on the screen; returns whether it was.
bool setPixel(int64_t x, int64_t y, uint8_t c) {
  if (!onScreen(x, y)) return false;
  Vga.pixels[y * Vga.width + x] = c;
  return true;
}

// Fills the rectangle of whole pixels x1..x2, y1..y2 (x1 <= x2, y1 <= y2) after clipping;
// returns how many pixels were set.
int64_t fillClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t c) {
  x1 = std::max<int64_t>(x1, 0), y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, Vga.width - 1), y2 = std::min<int64_t>(y2, Vga.height - 1);
  if (x1 > x2 || y1 > y2) return 0;
  if (x1 == 0 && x2 == Vga.width - 1) {  // whole rows: one run (a picture's background)
    std::fill(Vga.pixels + y1 * Vga.width, Vga.pixels + (y2 + 1) * Vga.width, c);
    return Vga.width * (y2 - y1 + 1);
  }
  if (x1 == x2) {  // one column (a box's side): a store a row, not a fill call a row
    uint8_t* pixel = Vga.pixels + y1 * Vga.width + x1;
    for (int64_t y = y1; y <= y2; ++y, pixel += Vga.width) *pixel = c;
    return y2 - y1 + 1;
  }
  for (int64_t y = y1; y <= y2; ++y) {
    uint8_t* row = Vga.pixels + y * Vga.width;
    std::fill(row + x1, row + x2 + 1, c);
  }
  return (x2 - x1 + 1) * (y2 - y1 + 1);
}

struct Corners {
  int64_t left, top, right, bottom;
};

Corners corners(float x1, float y1, float x2, float y2) {
  const int64_t ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The offsets d in 0..r for which centre + d or centre - d lies in 0..limit - 1; false when
// there are none. Walking only these keeps huge circles as cheap as small ones.
bool offsetsOnScreen(int64_t centre, double r, int64_t limit, int64_t& low, int64_t& high) {
  const int64_t reach = static_cast<int64_t>(r);
  low = kFar, high = -1;
  if (centre <= limit - 1) {  // centre + d on the screen
    low = std::min(low, std::max<int64_t>(0, -centre));
    high = std::max(high, limit - 1 - centre);
  }
  if (centre >= 0) {  // centre - d on the screen
    low = std::min(low, std::max<int64_t>(0, centre - (limit - 1)));
    high = std::max(high, centre);
  }
  high = std::min(high, reach);
  return low <= high;
}

// A drawing that set no pixel (all of it off the screen) changed nothing that is shown; one that
// did wrote nothing outside the rows top..bottom.
void drawn(int64_t pixels, int64_t top, int64_t bottom) {
  if (pixels > 0) noteWrittenRows(top, bottom);
  charge(cost::kCall + pixels * cost::kPixel);
}

}  // namespace

void plot(float x, float y, int colour) {
  requireGraphics();
  const int64_t py = toPixel(y);
  const bool landed = setPixel(toPixel(x), py, drawingColour(colour));
  if (landed) ++Vga.pointsPlotted;
  drawn(landed ? 1 : 0, py, py);
}

namespace {

constexpr auto kBitsSet = [] {
  std::array<uint8_t, 256> table{};
  for (int mask = 0; mask < 256; ++mask)
    table[size_t(mask)] = uint8_t(std::popcount(unsigned(mask)));
  return table;
}();

}  // namespace

namespace {

// A character cell's worth of rows that all lie on the screen, eight pixels each: a masked
// store a row, with no test between them. Returns how many pixels were set.
int64_t plotRowsOnScreen(int x, int y, std::span<const uint8_t> masks, uint64_t ink) {
  int64_t set = 0;
  const int64_t width = Vga.width;  // read once: the stores below may alias anything
  uint8_t* pixels = Vga.pixels + y * width + x;
  for (const uint8_t mask : masks) {
    const uint64_t lit = kMaskBytes[mask];
    uint64_t old;
    std::memcpy(&old, pixels, 8);
    old = (old & ~lit) | (ink & lit);
    std::memcpy(pixels, &old, 8);
    set += kBitsSet[mask];
    pixels += width;
  }
  return set;
}

}  // namespace

void plotRowMasks(int x, int y, std::span<const uint8_t> masks, int colour) {
  // Nearly every glyph of the desktop's texts lies wholly on the screen.
  if (x >= 0 && x + 8 <= Vga.width && y >= 0 && int64_t{y} + int64_t(masks.size()) <= Vga.height &&
      Vga.mode != 0) {
    const int64_t points = plotRowsOnScreen(x, y, masks, repeatedByte(drawingColour(colour)));
    if (points == 0) return;
    Vga.pointsPlotted += static_cast<uint64_t>(points);
    const size_t start = size_t(y) * size_t(Vga.width) + size_t(x);
    noteWritten(start, start + (masks.size() - 1) * size_t(Vga.width) + 8,
                static_cast<uint64_t>(points));
    charge(points * cost::kCall + points * cost::kPixel);
    return;
  }
  int64_t points = 0, landed = 0;
  uint8_t c = 0;
  for (size_t r = 0; r < masks.size(); ++r) {
    const uint8_t mask = masks[r];
    if (mask == 0) continue;
    if (points == 0) requireGraphics(), c = drawingColour(colour);
    points += kBitsSet[mask];
    const int64_t row = int64_t{y} + int64_t(r);
    if (row < 0 || row >= Vga.height) continue;
    uint8_t* pixels = Vga.pixels + row * Vga.width;
    if (x >= 0 && x + 8 <= Vga.width) {
      // All eight on the screen: one masked store.
      const uint64_t set = kMaskBytes[mask], ink = repeatedByte(c);
      uint64_t old;
      std::memcpy(&old, pixels + x, 8);
      old = (old & ~set) | (ink & set);
      std::memcpy(pixels + x, &old, 8);
      landed += kBitsSet[mask];
      continue;
    }
    for (int b = 0; b < 8; ++b) {
      if (!(mask & (0x80 >> b)) || x + b < 0 || x + b >= Vga.width) continue;
      pixels[x + b] = c;
      ++landed;
    }
  }
  if (points == 0) return;
  // As many plots: a call each, a pixel each that landed.
  Vga.pointsPlotted += static_cast<uint64_t>(landed);
  noteWrittenRows(y, int64_t{y} + int64_t(masks.size()) - 1, static_cast<uint64_t>(landed));
  charge(points * cost::kCall + landed * cost::kPixel);
}

// A line steps one pixel at a time along its longer axis; at step i of n the shorter axis has
// moved i * m / n of its m pixels, rounded, halves away from the start. The line is always
// walked from its end with the lower long-axis coordinate, so both directions give the same
// pixels, and only the steps that can land on the screen are walked.
void drawLine(float x1, float y1, float x2, float y2, int colour) {
  requireGraphics();
  const uint8_t c = drawingColour(colour);
  int64_t ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
  const int64_t top = std::min(ay, by), bottom = std::max(ay, by);
  const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
  if (steep) std::swap(ax, ay), std::swap(bx, by);
  if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
  const int64_t n = bx - ax, m = std::llabs(by - ay), direction = by < ay ? -1 : 1;
  const int64_t longLimit = steep ? Vga.height : Vga.width;

  const int64_t first = std::max<int64_t>(0, -ax), last = std::min<int64_t>(n, longLimit - 1 - ax);
  int64_t plotted = 0;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t along = ax + i;
    const int64_t across = ay + direction * (n == 0 ? 0 : (2 * i * m + n) / (2 * n));
    plotted += steep ? setPixel(across, along, c) : setPixel(along, across, c);
  }
  drawn(plotted, top, bottom);
}

void drawBox(float x1, float y1, float x2, float y2, int colour) {
  requireGraphics();
  const uint8_t c = drawingColour(colour);
  const Corners b = corners(x1, y1, x2, y2);
  int64_t plotted = fillClipped(b.left, b.top, b.right, b.top, c);
  if (b.bottom > b.top) {
    plotted += fillClipped(b.left, b.bottom, b.right, b.bottom, c);
    plotted += fillClipped(b.left, b.top + 1, b.left, b.bottom - 1, c);
    if (b.right > b.left) plotted += fillClipped(b.right, b.top + 1, b.right, b.bottom - 1, c);
  }
  drawn(plotted, b.top, b.bottom);
}

void fillBox(float x1, float y1, float x2, float y2, int colour) {
  requireGraphics();
  const Corners b = corners(x1, y1, x2, y2);
  const int64_t filled = fillClipped(b.left, b.top, b.right, b.bottom, drawingColour(colour));
  if (filled > 0) noteWrittenRows(b.top, b.bottom);
  charge(cost::kCall + filled / cost::kFillPixels);
}

// An ellipse whose radii make a circle on a 4:3 screen: the horizontal radius is `radius`
// pixels; the vertical one is scaled by the pixel shape, (4/3) * (height/width) of a 320x200
// screen (tall pixels) and 1 on 640x480 (square ones). The outline is the union of one pixel
// per column and one per row of each quadrant, so steep and flat parts both stay unbroken.
void drawCircle(float x, float y, float radius, int colour) {
  requireGraphics();
  const uint8_t c = drawingColour(colour);
  const int64_t cx = toPixel(x), cy = toPixel(y);
  const double rx = std::fabs(static_cast<double>(radius));
  const double ry = Vga.mode == 13 ? rx * (4.0 / 3.0) * (200.0 / 320.0) : rx;
  int64_t plotted = 0;
  auto quadrants = [&](int64_t dx, int64_t dy) {
    plotted += setPixel(cx + dx, cy + dy, c);
    if (dx != 0) plotted += setPixel(cx - dx, cy + dy, c);
    if (dy != 0) plotted += setPixel(cx + dx, cy - dy, c);
    if (dx != 0 && dy != 0) plotted += setPixel(cx - dx, cy - dy, c);
  };
  if (!(rx <= kFar)) {  // NaN or nowhere near the screen
    drawn(0, 0, 0);
    return;
  }
  // No point lies further than ry, rounded, from the centre's row.
  const int64_t reach = static_cast<int64_t>(ry) + 1;
  if (rx < 0.5) {
    quadrants(0, 0);
    drawn(plotted, cy, cy);
    return;
  }
  int64_t low, high;
  if (offsetsOnScreen(cx, rx, Vga.width, low, high)) {
    for (int64_t dx = low; dx <= high; ++dx) {
      const double t = static_cast<double>(dx) / rx;
      quadrants(dx, std::llround(ry * std::sqrt(std::max(0.0, 1.0 - t * t))));
    }
  }
  if (ry >= 0.5 && offsetsOnScreen(cy, ry, Vga.height, low, high)) {
    for (int64_t dy = low; dy <= high; ++dy) {
      const double t = static_cast<double>(dy) / ry;
      quadrants(std::llround(rx * std::sqrt(std::max(0.0, 1.0 - t * t))), dy);
    }
  }
  drawn(plotted, cy - reach, cy + reach);
}

int readPixel(float x, float y) {
  requireGraphics();
  charge(cost::kCall + cost::kPixel);
  const int64_t px = toPixel(x), py = toPixel(y);
  return onScreen(px, py) ? Vga.pixels[py * Vga.width + px] : -1;
}

void readPixelRow(int x, int y, std::span<int> out) {
  if (out.empty()) return;
  requireGraphics();
  charge(static_cast<int64_t>(out.size()) * (cost::kCall + cost::kPixel));
  std::fill(out.begin(), out.end(), -1);
  if (y < 0 || y >= Vga.height) return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t end = std::min<int64_t>(int64_t(x) + int64_t(out.size()), Vga.width);
  const uint8_t* row = Vga.pixels + int64_t(y) * Vga.width;
  for (int64_t px = first; px < end; ++px) out[size_t(px - x)] = row[px];
}

void readPixelMasks(int x, int y, std::span<uint8_t> masks) {
  if (masks.empty()) return;
  requireGraphics();
  // The rows' charges at once, as readPixelRow charges its points: the clock sees the same sum.
  charge(static_cast<int64_t>(masks.size()) * 8 * (cost::kCall + cost::kPixel));
  const bool inside = x >= 0 && y >= 0 && int64_t(x) + 8 <= Vga.width &&
                      int64_t(y) + int64_t(masks.size()) <= Vga.height;
  if (inside) {
    const uint8_t* row = Vga.pixels + int64_t(y) * Vga.width + x;
    for (size_t r = 0; r < masks.size(); ++r, row += Vga.width) {
      uint64_t pixels;
      std::memcpy(&pixels, row, 8);
      masks[r] = nonZeroMask(pixels);
    }
    return;
  }
  for (size_t r = 0; r < masks.size(); ++r) {
    const int64_t py = int64_t(y) + int64_t(r);
    uint8_t mask = 0;  // a point off the screen reads as -1, which is not 0
    for (int b = 0; b < 8; ++b) {
      if (!onScreen(int64_t(x) + b, py) || Vga.pixels[py * Vga.width + x + b] != 0)
        mask |= static_cast<uint8_t>(0x80 >> b);
    }
    masks[r] = mask;
  }
}

// ---- Block copies ---------------------------------------------------------------------------
//
// The buffer: word 0 the width, word 1 the height, then the pixels row by row, packed into
// bytes (mode 13 a byte a pixel; mode 12 a nibble a pixel, high nibble first), two bytes to a
// word, low byte first.

namespace {

// The buffer's words are the PC's, low byte first: on a little-endian host their bytes lie in
// memory in the buffer's own order, so whole rows move with memcpy.

int64_t blockWords(int64_t width, int64_t height) {
  const int64_t pixels = width * height;
  const int64_t bytes = Vga.mode == 13 ? pixels : (pixels + 1) / 2;
  return 2 + (bytes + 1) / 2;
}

uint8_t* blockBytes(std::span<int16_t> buffer) {
  return reinterpret_cast<uint8_t*>(buffer.data() + 2);
}

const uint8_t* blockBytes(std::span<const int16_t> buffer) {
  return reinterpret_cast<const uint8_t*>(buffer.data() + 2);
}

// A row of a block. The rows are short (a melt moves 49 pixels), so a row of up to 64 bytes
// goes as pieces of 16, 8 or 4 bytes (the last ones overlapping), all read before any is
// written, which the compiler makes plain moves; longer rows go to memcpy.
struct Piece16 {
  uint8_t bytes[16];
};

template <typename Piece>
void copyTwoPieces(uint8_t* to, const uint8_t* from, int64_t count) {
  Piece first, last;
  std::memcpy(&first, from, sizeof(Piece));
  std::memcpy(&last, from + count - sizeof(Piece), sizeof(Piece));
  std::memcpy(to, &first, sizeof(Piece));
  std::memcpy(to + count - sizeof(Piece), &last, sizeof(Piece));
}

void copyRow(uint8_t* to, const uint8_t* from, int64_t count) {
  if (count > 64) {
    std::memcpy(to, from, static_cast<size_t>(count));
  } else if (count > 32) {
    Piece16 a, b, c, d;
    std::memcpy(&a, from, 16);
    std::memcpy(&b, from + 16, 16);
    std::memcpy(&c, from + count - 32, 16);
    std::memcpy(&d, from + count - 16, 16);
    std::memcpy(to, &a, 16);
    std::memcpy(to + 16, &b, 16);
    std::memcpy(to + count - 32, &c, 16);
    std::memcpy(to + count - 16, &d, 16);
  } else if (count >= 16) {
    copyTwoPieces<Piece16>(to, from, count);
  } else if (count >= 8) {
    copyTwoPieces<uint64_t>(to, from, count);
  } else if (count >= 4) {
    copyTwoPieces<uint32_t>(to, from, count);
  } else {
    for (int64_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// Mode 12 packs a pixel to a nibble, high nibble first: pixels from block pixel n on go into
// the bytes. A row that starts on an odd pixel shares its first byte with the row before; a row
// that ends on an even one leaves the low nibble clear for the next.
void packNibbles(const uint8_t* from, int64_t count, uint8_t* bytes, int64_t n) {
  if (n % 2 && count > 0) {
    bytes[n / 2] = static_cast<uint8_t>((bytes[n / 2] & 0xf0) | *from++);
    ++n, --count;
  }
  uint8_t* out = bytes + n / 2;
  for (; count >= 2; count -= 2, from += 2) *out++ = static_cast<uint8_t>((from[0] << 4) | from[1]);
  if (count > 0) *out = static_cast<uint8_t>(from[0] << 4);
}

void unpackNibbles(const uint8_t* bytes, int64_t n, int64_t count, uint8_t* to) {
  if (n % 2 && count > 0) {
    *to++ = bytes[n / 2] & 0x0f;
    ++n, --count;
  }
  const uint8_t* in = bytes + n / 2;
  for (; count >= 2; count -= 2, ++in) {
    *to++ = *in >> 4;
    *to++ = *in & 0x0f;
  }
  if (count > 0) *to = *in >> 4;
}

}  // namespace

void captureBlock(float x1, float y1, float x2, float y2, std::span<int16_t> buffer) {
  requireGraphics();
  const Corners b = corners(x1, y1, x2, y2);
  if (!onScreen(b.left, b.top) || !onScreen(b.right, b.bottom)) raiseError(kIllegalFunctionCall);
  const int64_t width = b.right - b.left + 1, height = b.bottom - b.top + 1;
  if (static_cast<int64_t>(buffer.size()) < blockWords(width, height))
    raiseError(kIllegalFunctionCall);

  buffer[0] = static_cast<int16_t>(width);
  buffer[1] = static_cast<int16_t>(height);
  uint8_t* bytes = blockBytes(buffer);
  for (int64_t y = b.top, n = 0; y <= b.bottom; ++y, n += width) {
    const uint8_t* row = Vga.pixels + y * Vga.width + b.left;
    if (Vga.mode == 13)
      copyRow(bytes + n, row, width);
    else
      packNibbles(row, width, bytes, n);
  }
  charge(cost::kCall + width * height * cost::kPixel);
}

void putBlock(float x, float y, std::span<const int16_t> buffer) {
  requireGraphics();
  if (buffer.size() < 2) raiseError(kIllegalFunctionCall);
  const int64_t width = buffer[0], height = buffer[1];
  const int64_t left = toPixel(x), top = toPixel(y);
  if (width < 1 || height < 1 || static_cast<int64_t>(buffer.size()) < blockWords(width, height) ||
      !onScreen(left, top) || !onScreen(left + width - 1, top + height - 1))
    raiseError(kIllegalFunctionCall);

  const uint8_t* bytes = blockBytes(buffer);
  for (int64_t row = 0, n = 0; row < height; ++row, n += width) {
    uint8_t* out = Vga.pixels + (top + row) * Vga.width + left;
    if (Vga.mode == 13)
      copyRow(out, bytes + n, width);
    else
      unpackNibbles(bytes, n, width, out);
  }
  drawn(width * height, top, top + height - 1);
}

}  // namespace zavo
