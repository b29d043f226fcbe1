// The text grid's cells for those who draw them whole in their own colours (the terminal of
// host programs, its history, the selection over them), and the blocks of pixels they keep
// aside. Rows and columns count from 0. Every operation that changes what is shown announces it
// as it writes (noteWritten: the frame version a presenter waits for, the bytes the next clear
// must reach), so a caller never bumps the frame version itself. Cells outside the text grid
// are left alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "console/display/vga.h"

namespace zavo {

// What a cell shows: a glyph in two colours (0-15), and the underline as the cell's last line
// lit in the foreground colour.
struct CellLook {
  uint8_t character = ' ';
  uint8_t foreground = 7, background = 0;
  bool underline = false;

  bool operator==(const CellLook&) const = default;
};

// A blinking cell in its hidden phase: its colours with neither glyph nor underline.
constexpr CellLook blinkHidden(CellLook look) {
  look.character = ' ';
  look.underline = false;
  return look;
}

// The part of a glyph a cell of a double-width line shows: all of it, or the top or the bottom
// half of it twice as high (a double-height line).
enum class CellHalf { whole = 0, top = 1, bottom = 2 };

// Pixels down a text cell: 8 in mode 13, 16 in the others.
int textCellHeight();

// The cell at (row, column), the whole of it.
void drawCell(int row, int column, const CellLook& look);
// The cell `column` of a double-width line, which covers the grid's columns 2 * column and
// 2 * column + 1, its glyph twice as wide. Mode 0 has no pixels to double: there the character
// stands in the first of the two cells and the second is blank.
void drawWideCell(int row, int column, const CellLook& look, CellHalf half);

// The pixel rows of a cell of the graphics modes, eight pixels a word (the leftmost in the low
// byte), into the first textCellHeight() entries.
void readCellRows(int row, int column, std::array<uint64_t, 16>& rows);

// `count` cells from (row, column) rightward shown in reverse: in the graphics modes each
// pixel's colour XOR 15, in mode 0 the attribute's colours XOR 7 on the page shown. Done twice,
// the cells are as before.
void invertCells(int row, int column, int count);

// The text grid as it is shown now, kept aside: the pixels of the graphics modes, or mode 0's
// active page.
struct ScreenCopy {
  int mode = -1;  // none kept
  std::vector<uint8_t> pixels;
  std::vector<TextCell> cells;

  bool operator==(const ScreenCopy&) const = default;
};
void copyScreen(ScreenCopy& copy);
// The whole copy back, when it was taken in the current mode.
void putScreenCopy(const ScreenCopy& copy);
// `columns` cells of the copy's row `fromRow` from `column` on, back at the same columns of the
// screen's row `toRow`; nothing when the copy does not hold them.
void putCopiedCells(const ScreenCopy& copy, int toRow, int fromRow, int column, int columns);

// A block of pixels `width` x `height` from (x, y), row by row into `kept` (width * height
// bytes); putKeptBlock puts such a block back, fillBlock paints one. Graphics modes only;
// nothing for a block that is not wholly on the screen.
void keepBlock(int x, int y, int width, int height, std::span<uint8_t> kept);
void putKeptBlock(int x, int y, int width, int height, std::span<const uint8_t> kept);
void fillBlock(int x, int y, int width, int height, uint8_t colour);

}  // namespace zavo
