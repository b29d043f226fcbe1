// Text printing on the VGA model: colours, cursor, viewport, clearing, printing.
//
// In modes 12 and 13 each character cell is drawn whole: glyph pixels in the foreground
// colour and the rest in colour 0. In mode 0 the character and attribute go to the active
// page. Text wraps at the right edge; printing past the last viewport row scrolls the
// viewport up by one row. Everything printed also goes to the transcript.
#pragma once

#include <string_view>

#include "console/machine_part.h"

namespace zavo {

// foreground, and in mode 0 also background (-1 keeps the current one).
void setTextColour(int foreground, int background = -1);
// column -1 keeps the current column. Rows and columns count from 1.
void setCursor(int row, int column = -1);
// The band of rows that printing, scrolling and clearing are confined to; the cursor goes to
// its first row, column 1.
void setTextViewport(int firstRow, int lastRow);
// kind 0: the whole screen; 2: the text viewport. The cursor goes to the first row of what was
// cleared, column 1. In mode 0 clearing fills with blanks in the current colours.
void clearScreen(int kind = 0);

void printText(std::string_view text);
void printLine(std::string_view text);  // the text, then a line end

// Who hears the screen's top row about to scroll off it, its cells still shown (the
// interpreter's session, which keeps them in the terminal's history); nobody otherwise. A group
// above installs itself here for as long as a HookScope (console/hook.h) of it lives, so that
// display/ includes nothing above it.
struct TextScrollWatch {
  void (*topRowLeaving)() = nullptr;

  bool operator==(const TextScrollWatch&) const = default;
};
extern MachinePart<TextScrollWatch> ScrollWatchPart;
inline TextScrollWatch& ScrollWatch = ScrollWatchPart.value;

// The line editor's Backspace: the cursor moves back one cell (to the end of the row above when
// it stands in column 1 below the viewport's first row) and that cell is blanked. Nothing goes
// to the transcript.
void backspaceCursor();

// Cells drawn whatever the text state (the terminal of host programs): one character in its
// own colours (0-15) at (row, column), the whole cell; and a block of cells moved, the cells it
// leaves keeping what they showed. Positions outside the text grid are left alone. Nothing
// goes to the transcript and nothing is charged: the host program's output costs real time.
void drawTextCell(int row, int column, uint8_t code, int foreground, int background);
void moveTextCells(int toRow, int toColumn, int fromRow, int fromColumn, int rows, int columns);

// The glyph tables: the 8x16 font of modes 12 and 0 and the 8x8 font of mode 13. Bit 7 of a
// row byte is the leftmost pixel.
const uint8_t* glyph8x16(uint8_t code);
const uint8_t* glyph8x8(uint8_t code);

}  // namespace zavo
