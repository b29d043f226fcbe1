// The terminal's history: the lines that scrolled off the top of its screen, and those the
// interpreter's own output scrolled off, kept for the interpreter's session (what a program
// printed can be paged back to after it ended, until the interpreter ends), and the view that
// pages through them while the program runs on and at the prompt.
//
// The history is a ring of a bounded number of lines (10,000 unless set), each as wide as the
// widest text grid, so its memory is bounded whatever a program prints. The view shows the
// history's lines above the live screen's; the live screen is kept aside meanwhile, and what
// the program prints goes on being drawn into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/display/cells.h"

namespace zavo {

inline constexpr int kDefaultScrollbackLines = 10000;
inline constexpr int kMaxScrollbackLines = 1000000;
inline constexpr int kHistoryColumns = 80;

// A line's cell: what the screen's cell showed, drawn back as it was (display/cells.h).
using HistoryCell = CellLook;

// How many lines the history keeps (0 keeps none); the lines kept so far are forgotten.
void setScrollbackLines(int lines);
int scrollbackLines();
// The history and its view as at power-on, with the default bound.
void resetScrollback();
// The lines forgotten (the interpreter's session begins or ends), the bound kept; a view that
// is shown goes.
void clearScrollback();

// A new line at the history's end, `columns` wide (at most kHistoryColumns), blank, for the
// caller to fill; the oldest goes when the bound is reached. Nothing when the history keeps no
// lines.
HistoryCell* pushHistoryLine(int columns);
size_t historyLineCount();
// Line `index` counting from the oldest kept; its width through `columns`.
const HistoryCell* historyLine(size_t index, int& columns);
// Lines pushed since the history began, the forgotten ones too.
uint64_t historyLinesPushed();

// Row `row` (from 0) of the console's screen as a line at the history's end: the interpreter's
// own output scrolling off the top, read back as historyCellOfScreen reads it.
void pushScreenRow(int row);
// A cell of the console's screen (rows and columns from 0) as a history cell: mode 0's
// character and attribute, or in modes 12 and 13 the font's character its two colours show
// ('?' when the pixels are no character of the font).
HistoryCell historyCellOfScreen(int row, int column);
// Draws a history cell at (row, column) of the text grid, rows and columns from 0.
void drawHistoryCell(int row, int column, const HistoryCell& cell);

// Lines the view moves for each step of the mouse's wheel, as the host's terminals move theirs.
inline constexpr int kWheelLines = 3;

// Shift+PgUp and Shift+PgDn page the view (true: the key was one of them); any other key while
// the view is shown brings the live screen back and is not taken.
bool takeScrollbackKey(std::string_view pcKey);
// The wheel turned `steps` (up positive): the view goes kWheelLines lines a step back into the
// history, or forward; forward to the bottom gives the live screen back.
void wheelScrollback(int steps);
bool scrollbackShown();
// How many lines the view is paged back; 0 when the live screen is shown.
size_t scrollbackOffset();
// The live screen back as it is now.
void leaveScrollback();
// Where the view is while it is shown, for the window to show over the picture: the lines it
// is paged back and the lines kept, as "[120/3000]"; empty at the live screen.
std::string scrollbackPosition();

// Around drawing into the live screen while the view is shown: the live screen comes out of its
// keeping, and goes back with the view drawn again, the view kept on the same lines.
void showLiveForDrawing();
void showViewAfterDrawing();

}  // namespace zavo
