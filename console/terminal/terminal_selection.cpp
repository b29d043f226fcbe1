// The terminal's side of the selection (selection.h): the text of a selected cell for a copy is
// what the program printed there, which only the emulation knows.
#include <vterm.h>

#include <string>

#include "console/terminal/selection.h"
#include "console/terminal/terminal_internal.h"

namespace zavo {

// A selected cell's text: what the program printed there as it printed it (the character with
// its combining marks; nothing for the right half of a wide one, a blank for an erased cell),
// or, in a cell it never drew, the PC character shown.
void appendSelectedCell(std::string& text, int row, int column) {
  if (!Terminal.alternate && untouchedAt(row, column)) {
    appendShownCell(text, row, column);
    return;
  }
  VTermScreenCell cell;
  vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
  if (cell.chars[0] == uint32_t(-1)) return;
  if (cell.chars[0] == 0) {
    text += ' ';
    return;
  }
  for (int n = 0; n < VTERM_MAX_CHARS_PER_CELL && cell.chars[n] != 0; ++n)
    if (cell.chars[n] <= 0x10FFFF) appendUtf8(text, cell.chars[n]);
}

}  // namespace zavo
