// Text chosen with the mouse on the screen's text cells, as the host's terminals choose it: a
// drag selects from where the left button went down to where it is, a double click a word, a
// triple click the line, and a Shift+click moves the nearer end of the selection there. What is
// chosen is shown reversed and goes to the host's selection and clipboard (Backend::copyText)
// when the button is let go. One selection is kept for the whole screen: the terminal's while a
// program runs, the interpreter's at its prompt.
//
// The cells are reversed in place (their colours inverted, which undone is the same change
// again), so nothing needs to be redrawn when the selection goes: whoever draws on the screen
// hides it first and shows it again after.
#pragma once

#include <string>

namespace zavo {

// How a cell's text is read, in UTF-8: the terminal knows what the program printed; without
// it the PC character that the cell shows is taken.
using CellTextReader = void (*)(std::string& text, int row, int column);
void setCellTextReader(CellTextReader reader);
// The PC character a cell shows (rows and columns from 0; mode 0's page on view, or the pixels
// read back by the font), as UTF-8.
void appendShownCell(std::string& text, int row, int column);
void appendUtf8(std::string& text, char32_t point);

// The mouse driver's position in pixels and its buttons (bit 0 the left one); Shift is the
// driver's, the clock the backend's. Only the left button selects.
void selectWithMouse(int x, int y, int buttons);

bool selectionActive();
bool selectionDragging();
// The selection's text now, as it would be copied (each row without its trailing blanks).
std::string selectionText();

void hideSelection();
void showSelection();
// The selection goes (hidden first when it is shown); a click that began is forgotten too.
void dropSelection();
// The selection and the clicks counted as at power-on, nothing drawn.
void resetSelection();

// The rows from `first` up to before `end` moved, whole, to start at row `to` (a scroll): a
// selection wholly among them moves with them.
void selectionRowsMoved(int first, int end, int to);
// After the screen was drawn on: a selection whose text is no longer what it chose goes.
void dropSelectionIfChanged();

}  // namespace zavo
