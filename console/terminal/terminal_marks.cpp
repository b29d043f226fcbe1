// What the terminal adds to the program's output on the way out: the cursor mark on the screen,
// drawn over the cell's bottom lines through the display's blocks and taken off before anything
// is drawn, and the transcript, which takes the program's bytes with the terminal's line ends as
// the transcript's own.
#include <vterm.h>

#include <string>
#include <string_view>
#include <utility>

#include "console/display/cells.h"
#include "console/display/vga.h"
#include "console/terminal/terminal_internal.h"
#include "console/transcript.h"

namespace zavo {

namespace {

// The cursor mark: the two bottom lines of its cell (the last one in 8-line cells), as a PC's
// text cursor. Never in mode 0, whose screenshots show no cursor.
int markLines() {
  return Vga.mode == 13 ? 1 : 2;
}

// The mark's pixels: its lines at the bottom of the cell at markAt, markWidth across.
struct MarkBlock {
  int x, y, width, height;
};

MarkBlock markBlock() {
  const int height = textCellHeight();
  return {Terminal.markAt.col * Terminal.markWidth,
          Terminal.markAt.row * height + height - markLines(), Terminal.markWidth, markLines()};
}

}  // namespace

void hideMark() {
  if (!Terminal.markShown) return;
  Terminal.markShown = false;
  const MarkBlock mark = markBlock();
  putKeptBlock(mark.x, mark.y, mark.width, mark.height, Terminal.underMark);
}

void showMark() {
  if (Vga.mode == 0 || !Terminal.cursorVisible) return;
  const VTermPos at = Terminal.cursor;
  if (at.row < 0 || at.row >= Terminal.rows || at.col < 0 || at.col >= Terminal.columns) return;
  VTermScreenCell cell;
  vterm_screen_get_cell(Terminal.screen, at, &cell);
  int fg = pcColour(cell.fg), bg = pcColour(cell.bg);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  Terminal.markAt = at;
  const bool doubled = doubleWidthRow(at.row);
  Terminal.markWidth = doubled ? 16 : 8;
  if (doubled && at.col >= Terminal.columns / 2) return;
  Terminal.markShown = true;
  const MarkBlock mark = markBlock();
  keepBlock(mark.x, mark.y, mark.width, mark.height, Terminal.underMark);
  fillBlock(mark.x, mark.y, mark.width, mark.height, static_cast<uint8_t>(fg));
}

// The transcript takes the program's bytes, with the line ends of the terminal (CR LF, the CR
// added by the line discipline) as "\n".
void writeTranscript(std::string_view bytes) {
  if (!transcriptWanted()) {
    Terminal.carriageReturn = bytes.back() == '\r';
    return;
  }
  std::string text;
  text.reserve(bytes.size() + 1);
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\r') {
      if (Terminal.carriageReturn) text += '\r';
      Terminal.carriageReturn = true;
      ++at;
      continue;
    }
    if (Terminal.carriageReturn && bytes[at] != '\n') text += '\r';
    Terminal.carriageReturn = false;
    // Up to the next CR as it is.
    size_t end = bytes.find('\r', at);
    if (end == std::string_view::npos) end = bytes.size();
    text.append(bytes.data() + at, end - at);
    at = end;
  }
  transcriptWrite(text);
}

}  // namespace zavo
