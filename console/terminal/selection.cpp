// The selection is kept in cells, its anchor where it began and its head where it ends now, in
// reading order either way. Clicks are counted by the backend's clock: presses on the same cell
// close enough together make a double and a triple click.
#include "console/terminal/selection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/backend.h"
#include "console/display/cells.h"
#include "console/display/vga.h"
#include "console/input/codepage437.h"
#include "console/input/mouse.h"
#include "console/machine_part.h"
#include "console/terminal/scrollback.h"

namespace zavo {

namespace {

// The host desktops' double-click time.
constexpr double kMultipleClickSeconds = 0.4;

struct Cell {
  int row = 0, column = 0;

  bool operator==(const Cell&) const = default;
};

bool before(Cell a, Cell b) {
  return a.row < b.row || (a.row == b.row && a.column < b.column);
}

bool same(Cell a, Cell b) {
  return a.row == b.row && a.column == b.column;
}

struct SelectionState {
  bool active = false;    // there is one
  bool dragging = false;  // the left button is still down
  bool chosen = false;    // more than a click: dragged, a word, a line or extended
  bool shown = false;     // its cells are reversed on the screen now
  Cell anchor, head;
  std::string text;  // what it chose, to tell when the screen under it changes
  // The clicks counted: the last press, where and when, and how many in a row (1 to 3).
  Cell clickedAt;
  double clickedWhen = -1;
  int clicks = 0;
  CellTextReader reader = nullptr;

  bool operator==(const SelectionState&) const = default;
};

MachinePart<SelectionState> SelectionPart{"selection", MachineLayer::terminal};
SelectionState& Selection = SelectionPart.value;

Cell first() {
  return before(Selection.head, Selection.anchor) ? Selection.head : Selection.anchor;
}

Cell last() {
  return before(Selection.head, Selection.anchor) ? Selection.anchor : Selection.head;
}

// Mode 0 shows its visible page, which a program may draw behind (into the active one).
TextCell& shownTextCell(int row, int column) {
  return Vga.pages[Vga.visiblePage][size_t(row) * kTextPageColumns + column];
}

bool onScreen(Cell cell) {
  return cell.row >= 0 && cell.row < Vga.textRows && cell.column >= 0 &&
         cell.column < Vga.textColumns;
}

template <typename EachCell>
void forSelectedCells(EachCell each) {
  const Cell from = first(), to = last();
  for (int row = from.row; row <= to.row; ++row) {
    const int start = row == from.row ? from.column : 0;
    const int end = row == to.row ? to.column : Vga.textColumns - 1;
    for (int column = start; column <= end; ++column) each(row, column, column == end);
  }
}

// The selected cells reversed, or back: a run of cells a row.
void toggle() {
  if (!onScreen(first()) || !onScreen(last())) return;
  const Cell from = first(), to = last();
  for (int row = from.row; row <= to.row; ++row) {
    const int start = row == from.row ? from.column : 0;
    const int end = row == to.row ? to.column : Vga.textColumns - 1;
    invertCells(row, start, end - start + 1);
  }
  Selection.shown = !Selection.shown;
}

// The text of a cell; read while the selection is hidden, so that reversed cells read right.
std::string cellText(int row, int column) {
  std::string text;
  (Selection.reader ? Selection.reader : appendShownCell)(text, row, column);
  return text;
}

std::string textOfSelection() {
  std::string text, row;
  const int lastRow = last().row;
  forSelectedCells([&](int r, int column, bool endOfRow) {
    row += cellText(r, column);
    if (!endOfRow) return;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row;
    row.clear();
    if (r != lastRow) text += '\n';
  });
  return text;
}

// What a double click takes together: a word of letters, digits and what paths, addresses and
// options are made of; a run of blanks; any other character alone.
int classOf(std::string_view text) {
  if (text.empty() || text == " ") return 0;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= 0x80 || std::isalnum(c) || std::strchr("-_.,/~:@%+=#?&\\", c)) return 1;
  return 2;
}

void chooseWord(Cell at) {
  const int kind = classOf(cellText(at.row, at.column));
  Cell from = at, to = at;
  if (kind != 2) {
    while (from.column > 0 && classOf(cellText(at.row, from.column - 1)) == kind) --from.column;
    while (to.column + 1 < Vga.textColumns && classOf(cellText(at.row, to.column + 1)) == kind)
      ++to.column;
  }
  Selection.anchor = from;
  Selection.head = to;
}

void chooseLine(Cell at) {
  Selection.anchor = {at.row, 0};
  Selection.head = {at.row, Vga.textColumns - 1};
}

// The driver's position is in 640x480 whatever the mode: its cells are a share of that.
Cell cellAt(int x, int y) {
  return {std::clamp(y * Vga.textRows / 480, 0, std::max(Vga.textRows - 1, 0)),
          std::clamp(x * Vga.textColumns / 640, 0, std::max(Vga.textColumns - 1, 0))};
}

int countClick(Cell at) {
  const double now = backend().monotonicSeconds();
  const bool again = Selection.clicks > 0 && same(at, Selection.clickedAt) &&
                     now - Selection.clickedWhen <= kMultipleClickSeconds;
  Selection.clicks = again ? Selection.clicks % 3 + 1 : 1;
  Selection.clickedAt = at;
  Selection.clickedWhen = now;
  return Selection.clicks;
}

void press(Cell at) {
  // Shift+click: the end nearer the click goes there; the other stays where it is.
  if (Mouse.shift && Selection.active) {
    hideSelection();
    const auto index = [](Cell cell) { return cell.row * Vga.textColumns + cell.column; };
    if (index(at) - index(first()) < index(last()) - index(at)) {
      Selection.anchor = last();
    } else {
      Selection.anchor = first();
    }
    Selection.head = at;
    Selection.dragging = Selection.chosen = true;
    Selection.clicks = 0;
    showSelection();
    return;
  }
  const int clicks = countClick(at);
  dropSelection();
  Selection.active = Selection.dragging = true;
  Selection.chosen = clicks > 1;
  Selection.anchor = Selection.head = at;
  if (clicks == 2) chooseWord(at);
  if (clicks == 3) chooseLine(at);
  showSelection();
}

void drag(Cell at) {
  if (same(at, Selection.head) || Selection.clicks > 1) return;
  hideSelection();
  Selection.head = at;
  Selection.chosen = true;
  showSelection();
}

void release() {
  Selection.dragging = false;
  if (!Selection.chosen) {
    // A click alone chooses nothing.
    dropSelection();
    return;
  }
  hideSelection();
  Selection.text = textOfSelection();
  showSelection();
  backend().copyText(Selection.text);
}

}  // namespace

void appendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += char(point);
  } else if (point < 0x800) {
    text += char(0xC0 | (point >> 6));
    text += char(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += char(0xE0 | (point >> 12));
    text += char(0x80 | ((point >> 6) & 0x3F));
    text += char(0x80 | (point & 0x3F));
  } else {
    text += char(0xF0 | (point >> 18));
    text += char(0x80 | ((point >> 12) & 0x3F));
    text += char(0x80 | ((point >> 6) & 0x3F));
    text += char(0x80 | (point & 0x3F));
  }
}

void appendShownCell(std::string& text, int row, int column) {
  const uint8_t code = Vga.mode == 0 ? shownTextCell(row, column).character
                                     : historyCellOfScreen(row, column).character;
  appendUtf8(text, code == ' ' || code == 0 ? U' ' : unicodeOfCodePage437(code));
}

void setCellTextReader(CellTextReader reader) {
  Selection.reader = reader;
}

void selectWithMouse(int x, int y, int buttons) {
  const Cell at = cellAt(x, y);
  const bool down = (buttons & 1) != 0;
  if (down && !Selection.dragging) {
    press(at);
    return;
  }
  if (!Selection.dragging) return;
  if (!same(at, Selection.head)) drag(at);
  if (!down) release();
}

bool selectionActive() {
  return Selection.active;
}

bool selectionDragging() {
  return Selection.dragging;
}

std::string selectionText() {
  if (!Selection.active) return {};
  const bool wasShown = Selection.shown;
  hideSelection();
  std::string text = textOfSelection();
  if (wasShown) showSelection();
  return text;
}

void hideSelection() {
  if (Selection.shown) toggle();
}

void showSelection() {
  if (Selection.active && !Selection.shown) toggle();
}

void dropSelection() {
  hideSelection();
  Selection.active = Selection.dragging = Selection.chosen = false;
  Selection.text.clear();
}

void resetSelection() {
  Selection = SelectionState{};
}

void selectionRowsMoved(int first, int end, int to) {
  if (!Selection.active || Selection.shown) return;
  const int top = std::min(Selection.anchor.row, Selection.head.row);
  const int bottom = std::max(Selection.anchor.row, Selection.head.row);
  if (top < first || bottom >= end) return;
  Selection.anchor.row += to - first;
  Selection.head.row += to - first;
}

void dropSelectionIfChanged() {
  if (!Selection.active || Selection.dragging || Selection.shown) return;
  if (!onScreen(first()) || !onScreen(last()) || textOfSelection() != Selection.text)
    dropSelection();
}

}  // namespace zavo
