// Text printing: colours, cursor, viewport, clearing and the console's character handling.
//
// Control characters act as on a PC console; every other byte, 0 included, is drawn as its
// glyph:
//    7  bell: beep()                     11  home: the viewport's first row, column 1
//    8  backspace: one column left       12  form feed: clears the viewport (clearScreen(2))
//    9  tab: blanks up to the next       13  carriage return: column 1 of the same row
//       tab stop (columns 9, 17, ...)    28  cursor right    29  cursor left
//   10  line feed: column 1 of the       30  cursor up       31  cursor down
//       next row, scrolling at the          (28-31 stay inside the viewport and never scroll)
//       viewport's bottom
//
// Wrapping is deferred: a character printed in the last column leaves the cursor on it with a
// wrap pending, and the move to the next row happens only when another character is drawn. A
// line of exactly the screen's width followed by a line end so takes a single row. Moving the
// cursor in any other way drops a pending wrap.
#include "console/display/text.h"

#include <algorithm>
#include <cstring>

#include "console/display/row_masks.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/transcript.h"

namespace zavo {

MachinePart<TextScrollWatch> ScrollWatchPart{"scroll watch", MachineLayer::display};

namespace {

// Where a wrap is pending; it counts only while the cursor still stands there.
struct PendingWrap {
  bool pending = false;
  int row = 0, column = 0;

  bool operator==(const PendingWrap&) const = default;
};
MachinePart<PendingWrap> WrapPart{"pending wrap", MachineLayer::display};
PendingWrap& Wrap = WrapPart.value;

bool wrapPending() {
  return Wrap.pending && Wrap.row == Vga.cursorRow && Wrap.column == Vga.cursorColumn;
}

void moveCursor(int row, int column) {
  Vga.cursorRow = row;
  Vga.cursorColumn = column;
  Wrap.pending = false;
}

int cellHeight() {
  return Vga.mode == 13 ? 8 : 16;
}

uint8_t textAttribute() {
  return static_cast<uint8_t>(((Vga.foreground & 16) << 3) | ((Vga.background & 7) << 4) |
                              (Vga.foreground & 15));
}

uint8_t textForeground() {
  const int c = Vga.foreground & 255;
  return static_cast<uint8_t>(Vga.mode == 12 && c > 15 ? 15 : c);
}

TextCell* activeRow(int row) {
  return Vga.pages[Vga.activePage] + (row - 1) * kTextPageColumns;
}

// The glyph's rows into a cell of the graphics modes at `out`: fg where a bit is set, bg
// elsewhere, a row of eight a word.
void drawGlyphCell(const uint8_t* glyph, int height, uint8_t fg, uint8_t bg, uint8_t* out) {
  const uint64_t ink = repeatedByte(fg), paper = repeatedByte(bg);
  for (int y = 0; y < height; ++y, out += Vga.width) {
    const uint64_t set = kMaskBytes[glyph[y]];
    const uint64_t pixels = (ink & set) | (paper & ~set);
    std::memcpy(out, &pixels, 8);
  }
}

// The byte of the top left pixel of a cell `height` pixels high, in the graphics modes.
size_t cellStart(int row, int column, int height) {
  return size_t((row - 1) * height) * size_t(Vga.width) + size_t(column - 1) * 8;
}

// The end of the bytes of such a cell that starts at byte `start`.
size_t cellEnd(size_t start, int height) {
  return start + size_t(height - 1) * size_t(Vga.width) + 8;
}

// Draws one character into the cell at (row, column), the whole cell.
void putCharacter(int row, int column, uint8_t code) {
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    activeRow(row)[column - 1] = TextCell{code, textAttribute()};
    return;
  }
  const int height = cellHeight();
  const size_t start = cellStart(row, column, height);
  noteWritten(start, cellEnd(start, height));
  const uint8_t* glyph = height == 16 ? glyph8x16(code) : glyph8x8(code);
  drawGlyphCell(glyph, height, textForeground(), 0, Vga.pixels + start);
}

// Clears whole text rows first..last: colour 0 in the graphics modes, blanks in the current
// colours on the active text page.
void clearRows(int first, int last) {
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    std::fill(activeRow(first), activeRow(last + 1), TextCell{' ', textAttribute()});
    charge(cost::kCall + (last - first + 1) * kTextPageColumns / cost::kFillPixels);
    return;
  }
  const int height = cellHeight();
  const int begin = (first - 1) * height * Vga.width, end = last * height * Vga.width;
  clearPixels(size_t(begin), size_t(end));
  charge(cost::kCall + (end - begin) / cost::kFillPixels);
}

// The viewport's rows move up by one; its last row comes in blank.
void scrollViewport() {
  const int first = Vga.viewportFirst, last = Vga.viewportLast;
  if (first == 1 && ScrollWatch.topRowLeaving) ScrollWatch.topRowLeaving();
  if (last > first) {
    if (Vga.mode == 0) {
      noteWritten(0, 0);
      std::copy(activeRow(first + 1), activeRow(last + 1), activeRow(first));
    } else {
      const int rowBytes = cellHeight() * Vga.width;
      noteWritten(size_t((first - 1) * rowBytes), size_t((last - 1) * rowBytes));
      uint8_t* top = Vga.pixels + (first - 1) * rowBytes;
      std::copy(top + rowBytes, top + (last - first + 1) * rowBytes, top);
      charge((last - first) * rowBytes / cost::kFillPixels);
    }
  }
  clearRows(last, last);
}

void newLine() {
  if (Vga.cursorRow == Vga.viewportLast || Vga.cursorRow == Vga.textRows) {
    scrollViewport();
    moveCursor(Vga.cursorRow, 1);
  } else {
    moveCursor(Vga.cursorRow + 1, 1);
  }
}

void drawCharacter(uint8_t code) {
  if (wrapPending()) newLine();
  putCharacter(Vga.cursorRow, Vga.cursorColumn, code);
  if (Vga.cursorColumn < Vga.textColumns) {
    moveCursor(Vga.cursorRow, Vga.cursorColumn + 1);
  } else {
    Wrap = {true, Vga.cursorRow, Vga.cursorColumn};
  }
}

// Whether printCharacter acts on the byte rather than drawing its glyph.
bool isControlCharacter(uint8_t code) {
  return (code >= 7 && code <= 13) || (code >= 28 && code <= 31);
}

// A run of characters that are all drawn as glyphs, as drawCharacter would draw them one by
// one (wrapping included), but a row's part at a time and with their charges made together:
// a page of text is mostly such runs.
void drawRun(std::string_view run) {
  charge(static_cast<int64_t>(run.size()) * cost::kCharacter);
  while (!run.empty()) {
    if (wrapPending()) newLine();
    const int row = Vga.cursorRow, column = Vga.cursorColumn;
    const size_t count = std::min(run.size(), static_cast<size_t>(Vga.textColumns - column + 1));
    if (Vga.mode == 0) {
      const uint8_t attribute = textAttribute();
      TextCell* cell = activeRow(row) + (column - 1);
      for (size_t k = 0; k < count; ++k) cell[k] = {static_cast<uint8_t>(run[k]), attribute};
      noteWritten(0, 0);
    } else {
      for (size_t k = 0; k < count; ++k)
        putCharacter(row, column + static_cast<int>(k), static_cast<uint8_t>(run[k]));
    }
    run.remove_prefix(count);
    const int last = column + static_cast<int>(count) - 1;
    if (last < Vga.textColumns) {
      moveCursor(row, last + 1);
    } else {
      moveCursor(row, last);
      Wrap = {true, row, last};
    }
  }
}

void printCharacter(uint8_t code) {
  charge(cost::kCharacter);
  const int row = Vga.cursorRow, column = Vga.cursorColumn;
  switch (code) {
    case 7:
      beep();
      break;
    case 8:
    case 29:
      if (column > 1) moveCursor(row, column - 1);
      break;
    case 9:
      do drawCharacter(' ');
      while (!wrapPending() && (Vga.cursorColumn - 1) % 8 != 0);
      break;
    case 10:
      newLine();
      break;
    case 11:
      moveCursor(Vga.viewportFirst, 1);
      break;
    case 12:
      clearScreen(2);
      break;
    case 13:
      moveCursor(row, 1);
      break;
    case 28:
      if (column < Vga.textColumns) moveCursor(row, column + 1);
      break;
    case 30:
      if (row > Vga.viewportFirst) moveCursor(row - 1, column);
      break;
    case 31:
      if (row < Vga.viewportLast) moveCursor(row + 1, column);
      break;
    default:
      drawCharacter(code);
      break;
  }
}

}  // namespace

void setTextColour(int foreground, int background) {
  Vga.foreground = foreground;
  if (background != -1) Vga.background = background;
}

void setCursor(int row, int column) {
  if (column == -1) column = Vga.cursorColumn;
  if (row < 1 || row > Vga.textRows || column < 1 || column > Vga.textColumns)
    raiseError(kIllegalFunctionCall);
  moveCursor(row, column);
}

void setTextViewport(int firstRow, int lastRow) {
  if (firstRow < 1 || lastRow > Vga.textRows || firstRow > lastRow)
    raiseError(kIllegalFunctionCall);
  Vga.viewportFirst = firstRow;
  Vga.viewportLast = lastRow;
  moveCursor(firstRow, 1);
}

// Kind 1 would clear a graphics viewport; there is none apart from the whole screen.
void clearScreen(int kind) {
  if (kind < 0 || kind > 2) raiseError(kIllegalFunctionCall);
  if (kind == 2) {
    clearRows(Vga.viewportFirst, Vga.viewportLast);
    moveCursor(Vga.viewportFirst, 1);
  } else {
    clearRows(1, Vga.textRows);
    moveCursor(1, 1);
  }
}

void printText(std::string_view text) {
  transcriptWrite(text);
  while (!text.empty()) {
    size_t run = 0;
    while (run < text.size() && !isControlCharacter(static_cast<uint8_t>(text[run]))) ++run;
    if (run > 0) {
      drawRun(text.substr(0, run));
      text.remove_prefix(run);
    } else {
      printCharacter(static_cast<uint8_t>(text.front()));
      text.remove_prefix(1);
    }
  }
}

void printLine(std::string_view text) {
  printText(text);
  transcriptWrite("\n");
  newLine();
}

void drawTextCell(int row, int column, uint8_t code, int foreground, int background) {
  if (row < 1 || row > Vga.textRows || column < 1 || column > Vga.textColumns) return;
  const uint8_t fg = static_cast<uint8_t>(foreground & 15);
  const uint8_t bg = static_cast<uint8_t>(background & 15);
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    // Bit 7 of an attribute blinks: a bright background is shown as its dark one.
    activeRow(row)[column - 1] = TextCell{code, static_cast<uint8_t>(((bg & 7) << 4) | fg)};
    return;
  }
  const int height = cellHeight();
  const size_t start = cellStart(row, column, height);
  noteWritten(start, cellEnd(start, height));
  const uint8_t* glyph = height == 16 ? glyph8x16(code) : glyph8x8(code);
  drawGlyphCell(glyph, height, fg, bg, Vga.pixels + start);
}

void moveTextCells(int toRow, int toColumn, int fromRow, int fromColumn, int rows, int columns) {
  const auto inside = [](int row, int column, int r, int c) {
    return row >= 1 && column >= 1 && r >= 0 && c >= 0 && row - 1 + r <= Vga.textRows &&
           column - 1 + c <= Vga.textColumns;
  };
  if (!inside(toRow, toColumn, rows, columns) || !inside(fromRow, fromColumn, rows, columns) ||
      rows == 0 || columns == 0)
    return;
  // Rows are copied in the order that never reads a row already overwritten.
  const bool upward = toRow <= fromRow;
  if (Vga.mode == 0) {
    noteWritten(0, 0);
    for (int i = 0; i < rows; ++i) {
      const int r = upward ? i : rows - 1 - i;
      std::memmove(activeRow(toRow + r) + toColumn - 1, activeRow(fromRow + r) + fromColumn - 1,
                   static_cast<size_t>(columns) * sizeof(TextCell));
    }
    return;
  }
  const int height = cellHeight();
  noteWritten(cellStart(toRow, toColumn, height),
              cellEnd(cellStart(toRow + rows - 1, toColumn + columns - 1, height), height));
  for (int i = 0; i < rows * height; ++i) {
    const int y = upward ? i : rows * height - 1 - i;
    const uint8_t* from =
        Vga.pixels + ((fromRow - 1) * height + y) * Vga.width + (fromColumn - 1) * 8;
    uint8_t* to = Vga.pixels + ((toRow - 1) * height + y) * Vga.width + (toColumn - 1) * 8;
    std::memmove(to, from, static_cast<size_t>(columns) * 8);
  }
}

void backspaceCursor() {
  int row = Vga.cursorRow, column = Vga.cursorColumn;
  if (!wrapPending()) {
    if (column > 1) {
      --column;
    } else if (row > Vga.viewportFirst) {
      --row, column = Vga.textColumns;
    } else {
      return;
    }
  }
  putCharacter(row, column, ' ');
  moveCursor(row, column);
  charge(cost::kCharacter);
}

}  // namespace zavo
