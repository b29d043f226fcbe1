// A cell is drawn a row of eight pixels at a time, one 64-bit word chosen from the glyph's row
// mask: the terminal draws whole screens of cells for each piece of a program's output, and
// pages whole screens of its history, so no pixel is set on its own. Nothing is charged on the
// pacing clock: the host program's output costs real time.
#include "console/display/cells.h"

#include <algorithm>
#include <cstring>

#include "console/display/row_masks.h"
#include "console/display/text.h"

namespace zavo {

namespace {

bool onGrid(int row, int column) {
  return row >= 0 && row < Vga.textRows && column >= 0 && column < Vga.textColumns;
}

TextCell* activeCell(int row, int column) {
  return Vga.pages[Vga.activePage] + size_t(row) * kTextPageColumns + size_t(column);
}

// The byte of the cell's top left pixel, in the graphics modes.
size_t cellStart(int row, int column, int height) {
  return size_t(row) * size_t(height) * size_t(Vga.width) + size_t(column) * 8;
}

// Just past the last byte of a block of `width` pixels and `height` rows from byte `start`.
size_t blockEnd(size_t start, int width, int height) {
  return start + size_t(height - 1) * size_t(Vga.width) + size_t(width);
}

const uint8_t* glyphOf(uint8_t code, int height) {
  return height == 16 ? glyph8x16(code) : glyph8x8(code);
}

// The word of eight pixels: ink where the mask's bits are set, paper elsewhere.
uint64_t maskedPixels(uint8_t mask, uint64_t ink, uint64_t paper) {
  const uint64_t set = kMaskBytes[mask];
  return (ink & set) | (paper & ~set);
}

// Each of a nibble's four bits twice, as a row mask: the left or the right half of a glyph row
// drawn twice as wide.
constexpr auto kDoubledNibble = [] {
  std::array<uint8_t, 16> table{};
  for (int nibble = 0; nibble < 16; ++nibble)
    for (int bit = 0; bit < 4; ++bit)
      if (nibble & (1 << bit)) table[size_t(nibble)] |= uint8_t(3 << (2 * bit));
  return table;
}();

bool blockOnScreen(int x, int y, int width, int height) {
  return Vga.mode != 0 && width > 0 && height > 0 && x >= 0 && y >= 0 && x + width <= Vga.width &&
         y + height <= Vga.height;
}

}  // namespace

int textCellHeight() {
  return Vga.mode == 13 ? 8 : 16;
}

void drawCell(int row, int column, const CellLook& look) {
  if (!onGrid(row, column)) return;
  const uint8_t fg = look.foreground & 15, bg = look.background & 15;
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    // Bit 7 of an attribute blinks: a bright background is shown as its dark one.
    *activeCell(row, column) = TextCell{look.character, uint8_t(((bg & 7) << 4) | fg)};
    return;
  }
  const int height = textCellHeight();
  const size_t start = cellStart(row, column, height);
  noteWritten(start, blockEnd(start, 8, height));
  const uint8_t* glyph = glyphOf(look.character, height);
  const uint64_t ink = repeatedByte(fg), paper = repeatedByte(bg);
  uint8_t* out = Vga.pixels + start;
  for (int y = 0; y < height; ++y, out += Vga.width) {
    // The underline as the monochrome adapter drew it: the cell's last line lit.
    const uint8_t mask = look.underline && y == height - 1 ? 0xff : glyph[y];
    const uint64_t pixels = maskedPixels(mask, ink, paper);
    std::memcpy(out, &pixels, 8);
  }
}

void drawWideCell(int row, int column, const CellLook& look, CellHalf half) {
  if (!onGrid(row, 2 * column) || !onGrid(row, 2 * column + 1)) return;
  CellLook blank = look;
  blank.character = ' ';
  if (Vga.mode == 0) {
    drawCell(row, 2 * column, look);
    drawCell(row, 2 * column + 1, blank);
    return;
  }
  const int height = textCellHeight();
  const size_t start = cellStart(row, 2 * column, height);
  noteWritten(start, blockEnd(start, 16, height));
  const uint8_t* glyph = glyphOf(look.character, height);
  const uint64_t ink = repeatedByte(look.foreground & 15),
                 paper = repeatedByte(look.background & 15);
  uint8_t* out = Vga.pixels + start;
  for (int y = 0; y < height; ++y, out += Vga.width) {
    const int from =
        half == CellHalf::whole ? y : (half == CellHalf::bottom ? height : 0) / 2 + y / 2;
    // The underline is the glyph's last line, doubled in height with the rest.
    const bool underline = look.underline && from == height - 1 && half != CellHalf::top;
    const uint8_t mask = underline ? 0xff : glyph[from];
    const uint64_t left = maskedPixels(kDoubledNibble[mask >> 4], ink, paper);
    const uint64_t right = maskedPixels(kDoubledNibble[mask & 15], ink, paper);
    std::memcpy(out, &left, 8);
    std::memcpy(out + 8, &right, 8);
  }
}

void readCellRows(int row, int column, std::array<uint64_t, 16>& rows) {
  if (Vga.mode == 0 || !onGrid(row, column)) return;
  const int height = textCellHeight();
  const uint8_t* in = Vga.pixels + cellStart(row, column, height);
  for (int y = 0; y < height; ++y, in += Vga.width) std::memcpy(&rows[size_t(y)], in, 8);
}

void invertCells(int row, int column, int count) {
  count = std::min(count, Vga.textColumns - column);
  if (!onGrid(row, column) || count <= 0) return;
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    TextCell* cell = Vga.pages[Vga.visiblePage] + size_t(row) * kTextPageColumns + size_t(column);
    for (int n = 0; n < count; ++n) cell[n].attribute ^= 0x77;
    return;
  }
  const int height = textCellHeight();
  const size_t start = cellStart(row, column, height);
  noteWritten(start, blockEnd(start, 8 * count, height));
  constexpr uint64_t kFifteens = repeatedByte(0x0F);
  uint8_t* line = Vga.pixels + start;
  for (int y = 0; y < height; ++y, line += Vga.width) {
    for (int n = 0; n < count; ++n) {
      uint64_t pixels;
      std::memcpy(&pixels, line + 8 * n, 8);
      pixels ^= kFifteens;
      std::memcpy(line + 8 * n, &pixels, 8);
    }
  }
}

void copyScreen(ScreenCopy& copy) {
  copy.mode = Vga.mode;
  if (Vga.mode == 0) {
    copy.cells.assign(Vga.pages[Vga.activePage],
                      Vga.pages[Vga.activePage] + kTextPageRows * kTextPageColumns);
    copy.pixels.clear();
  } else {
    copy.pixels.assign(Vga.pixels, Vga.pixels + size_t(Vga.width) * size_t(Vga.height));
    copy.cells.clear();
  }
}

void putScreenCopy(const ScreenCopy& copy) {
  if (copy.mode != Vga.mode) return;  // the mode changed: the screen is new anyway
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    std::copy(copy.cells.begin(), copy.cells.end(), Vga.pages[Vga.activePage]);
    return;
  }
  const size_t bytes = size_t(Vga.width) * size_t(Vga.height);
  if (copy.pixels.size() != bytes) return;
  noteWritten(0, bytes);
  std::memcpy(Vga.pixels, copy.pixels.data(), bytes);
}

void putCopiedCells(const ScreenCopy& copy, int toRow, int fromRow, int column, int columns) {
  if (copy.mode != Vga.mode || columns <= 0 || !onGrid(toRow, column) || fromRow < 0 ||
      column + columns > (Vga.mode == 0 ? kTextPageColumns : Vga.textColumns))
    return;
  if (Vga.mode == 0) {
    const size_t from = size_t(fromRow) * kTextPageColumns + size_t(column);
    if (from + size_t(columns) > copy.cells.size()) return;
    noteWritten(0, 0);
    std::copy_n(copy.cells.begin() + ptrdiff_t(from), columns, activeCell(toRow, column));
    return;
  }
  const int height = textCellHeight();
  const size_t from = cellStart(fromRow, column, height), to = cellStart(toRow, column, height);
  if (blockEnd(from, 8 * columns, height) > copy.pixels.size()) return;
  noteWritten(to, blockEnd(to, 8 * columns, height));
  for (int y = 0; y < height; ++y) {
    const size_t line = size_t(y) * size_t(Vga.width);
    std::memcpy(Vga.pixels + to + line, copy.pixels.data() + from + line, size_t(columns) * 8);
  }
}

void keepBlock(int x, int y, int width, int height, std::span<uint8_t> kept) {
  if (!blockOnScreen(x, y, width, height) || kept.size() < size_t(width) * size_t(height)) return;
  for (int line = 0; line < height; ++line)
    std::memcpy(kept.data() + size_t(line) * size_t(width),
                Vga.pixels + size_t(y + line) * size_t(Vga.width) + size_t(x), size_t(width));
}

void putKeptBlock(int x, int y, int width, int height, std::span<const uint8_t> kept) {
  if (!blockOnScreen(x, y, width, height) || kept.size() < size_t(width) * size_t(height)) return;
  const size_t start = size_t(y) * size_t(Vga.width) + size_t(x);
  noteWritten(start, blockEnd(start, width, height));
  for (int line = 0; line < height; ++line)
    std::memcpy(Vga.pixels + start + size_t(line) * size_t(Vga.width),
                kept.data() + size_t(line) * size_t(width), size_t(width));
}

void fillBlock(int x, int y, int width, int height, uint8_t colour) {
  if (!blockOnScreen(x, y, width, height)) return;
  const size_t start = size_t(y) * size_t(Vga.width) + size_t(x);
  noteWritten(start, blockEnd(start, width, height));
  for (int line = 0; line < height; ++line) {
    uint8_t* out = Vga.pixels + start + size_t(line) * size_t(Vga.width);
    std::fill(out, out + width, colour);
  }
}

}  // namespace zavo
