// The terminal of host programs, on libvterm's screen. Damage is merged (with scrolls kept
// apart), so what a program prints is drawn as whole rectangles and moved blocks once for each
// piece of output, not character by character.
//
// The emulation knows only what the program drew; the cells it has not drawn still show what
// the screen held before (the prompt, the desktop). Those cells are remembered as untouched and
// move with the scrolls. The alternate screen is drawn over everything; on its way back the
// untouched cells come back from a copy of the screen taken on the way in.
#include "console/terminal/terminal.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/codepage437.h"
#include "console/sound/music.h"
#include "console/terminal/guard.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/terminal_keys.h"
#include "console/transcript.h"

namespace zavo {

namespace {

enum class Flushing {
  none,
  enteringAlternate,  // damage still owed to the main screen, which is no longer readable
  leavingAlternate,   // the main screen back: untouched cells from the copy
};

struct TerminalState {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 0, columns = 0;
  int foreground = 7, background = 0;  // the default colours, as PC colours
  std::vector<uint8_t> untouched;      // one a cell of the main screen
  bool alternate = false;
  Flushing flushing = Flushing::none;
  std::vector<uint8_t> savedPixels;  // the screen as it was when the alternate screen came
  std::vector<TextCell> savedCells;
  VTermPos cursor{0, 0};
  bool cursorVisible = true;
  // The cursor mark as drawn, and the pixels under it.
  bool markShown = false;
  VTermPos markAt{0, 0};
  std::array<uint8_t, 8 * 2> underMark{};
  ToProgram toProgram;          // keys and answers go there
  bool carriageReturn = false;  // the transcript: a CR not yet known to end a line
  TerminalGuard guard;          // between the program and libvterm
  std::string guarded;
  double lastBell = -1;      // the clock second of the last bell sounded
  int pushedSinceDrawn = 0;  // lines into the history since damage was last drawn
  bool drawDue = false;      // output fed that is not drawn yet
};

TerminalState Terminal;

int cellHeight() {
  return Vga.mode == 13 ? 8 : 16;
}

// ---- Colours

// The terminal's eight colours in their order (black, red, green, yellow, blue, magenta, cyan,
// white) as the PC's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb8 {
  int r, g, b;
};

Rgb8 xtermColour(int index) {
  if (index < 232) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int n = index - 16;
    return {kLevels[n / 36], kLevels[(n / 6) % 6], kLevels[n % 6]};
  }
  const int grey = 8 + 10 * (index - 232);
  return {grey, grey, grey};
}

// The nearest of the palette's first 16 colours as they are set now.
int nearestPaletteColour(Rgb8 want) {
  int best = 0;
  long bestDistance = -1;
  for (int n = 0; n < 16; ++n) {
    const auto widen = [](uint8_t v) { return (v << 2) | (v >> 4); };
    const long dr = widen(Vga.palette[n][0]) - want.r, dg = widen(Vga.palette[n][1]) - want.g,
               db = widen(Vga.palette[n][2]) - want.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  return best;
}

int pcColour(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour)) return Terminal.foreground;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return Terminal.background;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    if (index < 16) return kPcOfAnsi[index & 7] | (index & 8);
    return nearestPaletteColour(xtermColour(index));
  }
  return nearestPaletteColour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

// ---- Characters

uint8_t pcCharacter(uint32_t point) {
  if (point == 0 || point > 0x10FFFF) return ' ';  // erased, or the right half of a wide one
  const int code = codePage437Of(point);
  if (code > 0) return static_cast<uint8_t>(code);
  switch (point) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return '-';
    case 0x2018:
    case 0x2019:
    case 0x201B:
      return '\'';
    case 0x201C:
    case 0x201D:
      return '"';
    default:
      return '?';
  }
}

// ---- Drawing

HistoryCell historyCellOf(const VTermScreenCell& cell) {
  int fg = pcColour(cell.fg), bg = pcColour(cell.bg);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return {pcCharacter(cell.chars[0]), uint8_t(fg), uint8_t(bg), cell.attrs.underline != 0};
}

void drawFromTerminal(int row, int column) {
  VTermScreenCell cell;
  vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
  drawHistoryCell(row, column, historyCellOf(cell));
}

// A cell of the main screen as it was when the alternate screen came.
void drawFromCopy(int row, int column) {
  if (Vga.mode == 0) {
    const size_t at = size_t(row) * kTextPageColumns + column;
    if (at < Terminal.savedCells.size()) Vga.pages[Vga.activePage][at] = Terminal.savedCells[at];
    return;
  }
  const int height = cellHeight();
  for (int y = 0; y < height; ++y) {
    const size_t at = size_t(row * height + y) * Vga.width + size_t(column) * 8;
    if (at + 8 <= Terminal.savedPixels.size())
      std::memcpy(Vga.pixels + at, Terminal.savedPixels.data() + at, 8);
  }
}

uint8_t& untouchedAt(int row, int column) {
  return Terminal.untouched[size_t(row) * Terminal.columns + column];
}

int damage(VTermRect rect, void*) {
  Terminal.pushedSinceDrawn = 0;
  for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, Terminal.rows); ++row) {
    for (int column = std::max(rect.start_col, 0);
         column < std::min(rect.end_col, Terminal.columns); ++column) {
      switch (Terminal.flushing) {
        case Flushing::enteringAlternate:
          untouchedAt(row, column) = 0;
          break;
        case Flushing::leavingAlternate:
          if (untouchedAt(row, column))
            drawFromCopy(row, column);
          else
            drawFromTerminal(row, column);
          break;
        case Flushing::none:
          if (!Terminal.alternate) untouchedAt(row, column) = 0;
          drawFromTerminal(row, column);
          break;
      }
    }
  }
  ++Vga.frameVersion;
  return 1;
}

int moveRect(VTermRect dest, VTermRect src, void*) {
  Terminal.pushedSinceDrawn = 0;
  const int rows = src.end_row - src.start_row, columns = src.end_col - src.start_col;
  moveTextCells(dest.start_row + 1, dest.start_col + 1, src.start_row + 1, src.start_col + 1, rows,
                columns);
  if (!Terminal.alternate) {
    // The flags move as the cells do, in the order that reads each before it is replaced.
    std::vector<uint8_t> moved(size_t(rows) * columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        moved[size_t(r) * columns + c] = untouchedAt(src.start_row + r, src.start_col + c);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        untouchedAt(dest.start_row + r, dest.start_col + c) = moved[size_t(r) * columns + c];
  }
  return 1;
}

int moveCursor(VTermPos pos, VTermPos, int visible, void*) {
  Terminal.cursor = pos;
  Terminal.cursorVisible = visible != 0;
  return 1;
}

void saveScreen() {
  if (Vga.mode == 0) {
    Terminal.savedCells.assign(Vga.pages[Vga.activePage],
                               Vga.pages[Vga.activePage] + kTextPageRows * kTextPageColumns);
  } else {
    Terminal.savedPixels.assign(Vga.pixels, Vga.pixels + size_t(Vga.width) * Vga.height);
  }
}

int setTerminalProperty(VTermProp property, VTermValue* value, void*) {
  switch (property) {
    case VTERM_PROP_ALTSCREEN:
      if (value->boolean && !Terminal.alternate) {
        // What was owed to the main screen is done with before its copy is taken; its cells
        // can no longer be read, but they are no longer untouched either.
        Terminal.flushing = Flushing::enteringAlternate;
        vterm_screen_flush_damage(Terminal.screen);
        Terminal.flushing = Flushing::none;
        saveScreen();
        Terminal.alternate = true;
      } else if (!value->boolean && Terminal.alternate) {
        Terminal.flushing = Flushing::leavingAlternate;
        vterm_screen_flush_damage(Terminal.screen);
        Terminal.flushing = Flushing::none;
        Terminal.alternate = false;
      }
      break;
    case VTERM_PROP_CURSORVISIBLE:
      Terminal.cursorVisible = value->boolean != 0;
      break;
    default:
      break;
  }
  return 1;
}

void sendToProgram(const char* bytes, size_t length, void*) {
  if (Terminal.toProgram) Terminal.toProgram(std::string_view(bytes, length));
}

// A program that rings in a loop must neither wait for its bells nor fill the speaker's queue:
// one blip at most in each quarter second, the others dropped.
constexpr double kBellSeconds = 0.25;

int ringBell(void*) {
  const double now = backend().monotonicSeconds();
  if (Terminal.lastBell >= 0 && now - Terminal.lastBell < kBellSeconds) return 1;
  Terminal.lastBell = now;
  blip();
  return 1;
}

// A line scrolled off the top of the main screen, into the history. Damage is drawn late, so
// the screen still shows the lines as they were when it was last drawn: the n-th line pushed
// since then is the screen's row n, whose cells the terminal never drew are read from it.
int pushLine(int columns, const VTermScreenCell* cells, void*) {
  HistoryCell* line = pushHistoryLine(columns);
  const int row = Terminal.pushedSinceDrawn++;
  if (!line) return 1;
  const int width = std::min({columns, kHistoryColumns, Terminal.columns});
  const bool onScreen = row < Terminal.rows;
  for (int column = 0; column < width; ++column) {
    if (onScreen && cells[column].chars[0] == 0 && untouchedAt(row, column))
      line[column] = historyCellOfScreen(row, column);
    else
      line[column] = historyCellOf(cells[column]);
  }
  return 1;
}

const VTermScreenCallbacks kCallbacks = {
    damage, moveRect, moveCursor, setTerminalProperty, ringBell, nullptr, pushLine, nullptr,
};

// ---- The cursor mark: the two bottom lines of its cell (the last one in 8-line cells), as
// a PC's text cursor. Never in mode 0, whose screenshots show no cursor.

int markLines() {
  return Vga.mode == 13 ? 1 : 2;
}

uint8_t* markPixels(int line) {
  const int height = cellHeight();
  const int y = Terminal.markAt.row * height + height - markLines() + line;
  return Vga.pixels + size_t(y) * Vga.width + size_t(Terminal.markAt.col) * 8;
}

void hideMark() {
  if (!Terminal.markShown) return;
  Terminal.markShown = false;
  for (int line = 0; line < markLines(); ++line)
    std::memcpy(markPixels(line), Terminal.underMark.data() + line * 8, 8);
  ++Vga.frameVersion;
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
  Terminal.markShown = true;
  for (int line = 0; line < markLines(); ++line) {
    uint8_t* pixels = markPixels(line);
    std::memcpy(Terminal.underMark.data() + line * 8, pixels, 8);
    std::fill(pixels, pixels + 8, static_cast<uint8_t>(fg));
  }
  ++Vga.frameVersion;
}

// The transcript takes the program's bytes, with the line ends of the terminal (CR LF, the CR
// added by the line discipline) as "\n".
void writeTranscript(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 1);
  for (char c : bytes) {
    if (c == '\r') {
      if (Terminal.carriageReturn) text += '\r';
      Terminal.carriageReturn = true;
      continue;
    }
    if (Terminal.carriageReturn && c != '\n') text += '\r';
    Terminal.carriageReturn = false;
    text += c;
  }
  transcriptWrite(text);
}

// A terminal left open is dropped as it is, without drawing.
void resetTerminal() {
  if (Terminal.vt) vterm_free(Terminal.vt);
  Terminal = TerminalState{};
}

}  // namespace

void openTerminal(ToProgram toProgram) {
  if (Terminal.vt) closeTerminal();
  resetTerminal();
  Terminal.rows = Vga.textRows;
  Terminal.columns = Vga.textColumns;
  Terminal.foreground = Vga.mode == 0                 ? (Vga.foreground & 15)
                        : (Vga.foreground & 255) > 15 ? 15
                                                      : Vga.foreground;
  Terminal.background = Vga.mode == 0 ? (Vga.background & 7) : 0;
  Terminal.untouched.assign(size_t(Terminal.rows) * Terminal.columns, 1);

  Terminal.vt = vterm_new(Terminal.rows, Terminal.columns);
  vterm_set_utf8(Terminal.vt, 1);
  vterm_output_set_callback(Terminal.vt, sendToProgram, nullptr);
  Terminal.screen = vterm_obtain_screen(Terminal.vt);
  vterm_screen_enable_altscreen(Terminal.screen, 1);
  vterm_screen_set_damage_merge(Terminal.screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(Terminal.screen, 1);
  // The reset's own clearing is not drawn: the screen keeps what it shows.
  vterm_screen_flush_damage(Terminal.screen);
  vterm_screen_set_callbacks(Terminal.screen, &kCallbacks, nullptr);

  const int row = std::clamp(Vga.cursorRow, 1, Terminal.rows);
  const int column = std::clamp(Vga.cursorColumn, 1, Terminal.columns);
  const std::string home = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  vterm_input_write(Terminal.vt, home.data(), home.size());
  vterm_screen_flush_damage(Terminal.screen);
  // Only what comes after the opening is the program's.
  Terminal.toProgram = std::move(toProgram);
  showMark();
}

void closeTerminal() {
  if (!Terminal.vt) return;
  leaveScrollback();
  drawTerminal();
  hideMark();
  if (Terminal.carriageReturn) transcriptWrite("\r");
  // Where the program left its cursor is where the interpreter goes on.
  setCursor(std::clamp(Terminal.cursor.row + 1, 1, Vga.textRows),
            std::clamp(Terminal.cursor.col + 1, 1, Vga.textColumns));
  resetTerminal();
}

int terminalRows() {
  return Terminal.rows;
}

int terminalColumns() {
  return Terminal.columns;
}

void terminalOutput(std::string_view bytes) {
  feedTerminal(bytes);
  drawTerminal();
}

void feedTerminal(std::string_view bytes) {
  if (!Terminal.vt || bytes.empty()) return;
  writeTranscript(bytes);
  showLiveForDrawing();
  hideMark();
  Terminal.guarded.clear();
  guardTerminalOutput(Terminal.guard, bytes, Terminal.guarded);
  vterm_input_write(Terminal.vt, Terminal.guarded.data(), Terminal.guarded.size());
  Terminal.drawDue = true;
  // The view is drawn over the live screen: what is owed to the live screen is drawn now.
  if (scrollbackShown()) drawTerminal();
}

void drawTerminal() {
  if (!Terminal.vt || !Terminal.drawDue) return;
  Terminal.drawDue = false;
  showLiveForDrawing();
  vterm_screen_flush_damage(Terminal.screen);
  showMark();
  showViewAfterDrawing();
}

void terminalKey(std::string_view pcKey) {
  if (!Terminal.vt) return;
  if (takeScrollbackKey(pcKey)) return;
  std::optional<TerminalKeyPress> press = terminalKeyOf(pcKey);
  if (!press) return;
  if (!press->bytes.empty())
    sendToProgram(press->bytes.data(), press->bytes.size(), nullptr);
  else if (press->key != VTERM_KEY_NONE)
    vterm_keyboard_key(Terminal.vt, press->key, press->modifiers);
  else
    vterm_keyboard_unichar(Terminal.vt, press->character, press->modifiers);
}

}  // namespace zavo
