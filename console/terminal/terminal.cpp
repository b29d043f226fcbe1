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
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/codepage437.h"
#include "console/input/mouse.h"
#include "console/sound/music.h"
#include "console/terminal/flood.h"
#include "console/terminal/guard.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/terminal/terminal_keys.h"
#include "console/transcript.h"

namespace zavo {

namespace {

// ---- The pens of a flood (flood.h). What the emulation makes of a pen sequence is learnt from
// a small emulation of its own, put first in the pen before it by a sequence made here (and
// checked to give that pen); each pen's printed and blank cells are read back from there.

// A pen as the emulation keeps it.
struct Pen {
  VTermColor fg{}, bg{};
  int bold = 0, underline = 0, italic = 0, blink = 0, reverse = 0, strike = 0, font = 0;
};

struct BookPen {
  Pen pen;
  HistoryCell printed, blank;
};

struct PenMemo {
  int from = 0;
  std::string parameters;
  PenStep step;
};

// A book is opened for each chunk, its pen 0 the one in force: the cells follow the palette as
// it is then.
struct PenBook {
  VTerm* vt = nullptr;  // the small emulation, 2 rows, its cursor on the bottom one
  bool open = false;
  std::vector<BookPen> pens;
  std::array<HistoryCell, 256> printed{}, blank{};  // the pens' cells, by number
  std::vector<PenMemo> memo;
  size_t lastHit = 0;
};

enum class Flushing {
  none,
  enteringAlternate,  // damage still owed to the main screen, which is no longer readable
  leavingAlternate,   // the main screen back: untouched cells from the copy
};

// The character sets as the emulation reads them (G0-G3 and which of them prints; the single
// shifts are left to the emulation),
// followed here because the emulation prints 0x5F of the line-drawing set as '_' where the
// terminals it stands for have a blank; the emulation keeps no way to ask.
struct Charsets {
  enum class In { text, escape, designation, lineSize, controlSequence, string, stringEscape };
  std::array<bool, 4> lineDrawing{};  // G0-G3
  int locked = 0;                     // the set that prints (SI, SO, ESC n, ESC o)
  In in = In::text;
  int designated = 0;  // the set an ESC ( ) * + names
  bool bang = false;   // a control sequence with '!': CSI ! p is the soft reset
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
  std::array<uint8_t, 16 * 2> underMark{};
  ToProgram toProgram;  // keys go there, and answers when there is no `answers`
  ToProgram answers;
  bool answering = false;       // libvterm reads the program's output: what it sends answers
  bool carriageReturn = false;  // the transcript: a CR not yet known to end a line
  TerminalGuard guard;          // between the program and libvterm
  std::string guarded;
  double lastBell = -1;  // the clock second of the last bell sounded
  bool pasting = false;  // a bracketed paste has begun (libvterm sends the brackets if asked)
  int mouseMode = VTERM_PROP_MOUSE_NONE;  // what the program asked the mouse to report
  int reportedButtons = 0;                // the driver's buttons as last reported

  int pushedSinceDrawn = 0;  // lines into the history since damage was last drawn
  bool drawDue = false;      // output fed that is not drawn yet
  PlainModes modes;          // whether plain text may take the short way (flood.h)
  bool floods = true;        // it may (off to compare with the emulation reading everything)
  FloodPlan plan;
  bool blinking = false;   // blinking cells may be on the screen
  bool blinkShown = true;  // the phase they were drawn in: shown, or hidden
  int markWidth = 8;       // the cursor mark's pixels across: 16 on a double-width line
  // The right half of each main-screen row as it was shown when the row became double width,
  // which the emulation erases; it comes back when the row is single width again (ESC # 5).
  std::vector<std::vector<HistoryCell>> rightHalves;
  Charsets charsets;
  PenBook book;
};

// The wheel sends the cursor keys on the alternate screen of a program that did not ask for the
// mouse, as the host's terminals do; kept across terminals, set from the options.
bool AlternateScroll = true;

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

// The cell keeps the character the program printed (a copy gives it back); the screen shows
// the PC's nearest glyph.
uint8_t pcCharacter(uint32_t point) {
  if (point == 0 || point > 0x10FFFF) return ' ';  // erased, or the right half of a wide one
  const int code = nearestCodePage437(point);
  return code > 0 ? static_cast<uint8_t>(code) : '?';
}

// ---- Blinking: as the VGA blinks its text, 16 frames shown and 16 hidden, at the mode's
// refresh (60 Hz in mode 12, 70 Hz in the others), on the run's clock, so that headless
// pictures are the same from one run to the next.

constexpr int kBlinkFrames = 32;

bool blinkPhaseShown() {
  const double period = kBlinkFrames / (Vga.mode == 12 ? 60.0 : 70.0);
  return std::fmod(backend().monotonicSeconds(), period) < period / 2;
}

// ---- Drawing

uint8_t& untouchedAt(int row, int column) {
  return Terminal.untouched[size_t(row) * Terminal.columns + column];
}

HistoryCell historyCellOf(const VTermScreenCell& cell) {
  int fg = pcColour(cell.fg), bg = pcColour(cell.bg);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return {pcCharacter(cell.chars[0]), uint8_t(fg), uint8_t(bg), cell.attrs.underline != 0};
}

// A cell of a double-width line covers two cells of the grid: its glyph drawn twice as wide,
// and on a double-height line the top or the bottom half of it twice as high. The text mode
// has no pixels to double: there the character stands in the first of its two cells.
void drawDoubledCell(int row, int column, const HistoryCell& shown, int half) {
  HistoryCell blank = shown;
  blank.character = ' ';
  drawHistoryCell(row, 2 * column, Vga.mode == 0 ? shown : blank);
  drawHistoryCell(row, 2 * column + 1, blank);
  if (Vga.mode == 0) return;
  const int height = cellHeight();
  const uint8_t* glyph = height == 16 ? glyph8x16(shown.character) : glyph8x8(shown.character);
  for (int y = 0; y < height; ++y) {
    const int from = half == 0 ? y : (half == 2 ? height : 0) / 2 + y / 2;
    // The underline is the glyph's last line, doubled in height with the rest.
    const bool underline = shown.underline && from == height - 1 && half != 1;
    uint8_t* line = Vga.pixels + size_t(row * height + y) * Vga.width + size_t(column) * 16;
    for (int x = 0; x < 16; ++x) {
      const bool lit = underline || (glyph[from] & (0x80 >> (x / 2))) != 0;
      line[x] = lit ? shown.foreground : shown.background;
    }
  }
}

// The emulation's size of a row: single, double width, or a half of double height.
VTermLineInfo lineInfo(int row) {
  const VTermLineInfo* info = vterm_state_get_lineinfo(vterm_obtain_state(Terminal.vt), row);
  return info ? *info : VTermLineInfo{};
}

void drawFromTerminal(int row, int column, VTermLineInfo line) {
  VTermScreenCell cell;
  vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
  HistoryCell shown = historyCellOf(cell);
  if (cell.attrs.blink) {
    Terminal.blinking = true;
    if (!Terminal.blinkShown) {
      shown.character = ' ';
      shown.underline = false;
    }
  }
  if (!line.doublewidth)
    drawHistoryCell(row, column, shown);
  else if (column < Terminal.columns / 2)
    drawDoubledCell(row, column, shown, int(line.doubleheight));
}

bool doubleWidthRow(int row) {
  return lineInfo(row).doublewidth != 0;
}

// The right half of a row about to become double width (ESC # 3, 4 or 6), as it is shown.
void keepRightHalf(int row) {
  vterm_screen_flush_damage(Terminal.screen);
  std::vector<HistoryCell>& kept = Terminal.rightHalves[size_t(row)];
  kept.clear();
  for (int column = Terminal.columns / 2; column < Terminal.columns; ++column) {
    if (untouchedAt(row, column)) {
      kept.push_back(historyCellOfScreen(row, column));
      continue;
    }
    VTermScreenCell cell;
    vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
    kept.push_back(historyCellOf(cell));
  }
}

// After ESC # 5 on a row that was double width: its right half shown again as it was, as cells
// the program has not drawn since (the emulation holds blanks there), so that they stay until it
// draws over them, move with the scrolls and are copied as what they show.
void bringRightHalfBack(int row) {
  std::vector<HistoryCell> kept = std::move(Terminal.rightHalves[size_t(row)]);
  Terminal.rightHalves[size_t(row)].clear();
  vterm_screen_flush_damage(Terminal.screen);
  for (size_t n = 0; n < kept.size(); ++n) {
    const int column = Terminal.columns / 2 + int(n);
    VTermScreenCell cell;
    vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
    if (cell.chars[0] != 0) continue;
    drawHistoryCell(row, column, kept[n]);
    untouchedAt(row, column) = 1;
  }
}

// A line-size sequence (ESC # `size`) on the cursor's row.
void writeLineSize(char size) {
  VTermPos cursor{0, 0};
  vterm_state_get_cursorpos(vterm_obtain_state(Terminal.vt), &cursor);
  const bool mainRow = !Terminal.alternate && cursor.row >= 0 && cursor.row < Terminal.rows;
  const bool wasDouble = doubleWidthRow(cursor.row);
  if (mainRow && !wasDouble && size != '5') keepRightHalf(cursor.row);
  const char sequence[3] = {'\x1b', '#', size};
  vterm_input_write(Terminal.vt, sequence, sizeof sequence);
  if (!mainRow) return;
  if (size == '5' && wasDouble)
    bringRightHalfBack(cursor.row);
  else if (!doubleWidthRow(cursor.row))
    Terminal.rightHalves[size_t(cursor.row)].clear();
}

// What a byte is to the emulation's writer: passed on as it is, the line-drawing set's blank,
// the last of a line-size sequence (ESC # 3, 4, 5, 6), or the last of a sequence that moves
// cells within a row or a part of the screen (characters or lines inserted or deleted, a
// scroll up or down, an index), before which the damage pending is drawn.
enum class Byte { passed, lineDrawingBlank, lineSize, movingCells };

// libvterm (0.1.4) merges the damage of a flush with its scrolls only when the scroll leaves
// the damage whole or cuts it across; any other damage pending at a scroll (a scroll sideways,
// or within margins narrower than the damage) is left where it was, and cells are drawn stale.
// Drawing what is pending before such a scroll leaves it nothing to merge, where scrolls of
// whole lines (line feeds at the bottom) still gather into one move of the cells.
bool movesCells(unsigned char final, bool controlSequence) {
  if (!controlSequence) return final == 'D' || final == 'E' || final == 'M';
  return final == '@' || final == 'L' || final == 'M' || final == 'P' || final == 'S' ||
         final == 'T' || final == '^' || final == '}' || final == '~';
}

// Follows one byte through the character sets and sequences.
Byte followByte(Charsets& sets, unsigned char c) {
  using In = Charsets::In;
  switch (sets.in) {
    case In::escape:
      sets.in = In::text;
      if (c == '[') {
        sets.in = In::controlSequence;
      } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
        sets.in = In::string;
      } else if (c == '#') {
        sets.in = In::lineSize;
      } else if (c >= '(' && c <= '+') {
        sets.designated = c - '(';
        sets.in = In::designation;
      } else if (c == 'n' || c == 'o') {
        sets.locked = c == 'n' ? 2 : 3;
      } else if (c == 'c') {
        sets = Charsets{};
      } else if (c >= 0x20 && c <= 0x2F) {
        sets.in = In::escape;  // an intermediate byte: the final one follows
      } else if (movesCells(c, false)) {
        return Byte::movingCells;
      }
      return Byte::passed;
    case In::designation:
      if (c >= 0x20 && c <= 0x2F) return Byte::passed;
      sets.lineDrawing[size_t(sets.designated)] = c == '0';
      sets.in = In::text;
      return Byte::passed;
    case In::lineSize:
      sets.in = In::text;
      return c >= '3' && c <= '6' ? Byte::lineSize : Byte::passed;
    case In::controlSequence:
      if (c == '!') sets.bang = true;
      if (c == 0x1B) sets.in = In::escape;
      if (c >= 0x40 && c <= 0x7E) {
        if (c == 'p' && sets.bang) sets = Charsets{};
        sets.in = In::text;
        sets.bang = false;
        return movesCells(c, true) ? Byte::movingCells : Byte::passed;
      }
      if (sets.in != In::controlSequence) sets.bang = false;
      return Byte::passed;
    case In::string:
      if (c == 0x07) sets.in = In::text;
      if (c == 0x1B) sets.in = In::stringEscape;
      return Byte::passed;
    case In::stringEscape:
      sets.in = c == '\\' ? In::text : In::string;
      return Byte::passed;
    case In::text:
      break;
  }
  if (c == 0x1B) {
    sets.in = In::escape;
  } else if (c == 0x0E || c == 0x0F) {
    sets.locked = c == 0x0E ? 1 : 0;
  } else if (c >= 0x20 && c < 0x7F) {
    if (c == 0x5F && sets.lineDrawing[size_t(sets.locked)]) return Byte::lineDrawingBlank;
  }
  return Byte::passed;
}

// Bytes into the emulation, the line-drawing set's blank given as a no-break space and the
// line-size sequences taken apart for writeLineSize.
void emulate(std::string_view bytes) {
  Charsets& sets = Terminal.charsets;
  using In = Charsets::In;
  size_t from = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    // Text that cannot print from the line-drawing set, a control sequence's parameters and a
    // string's body are passed over to the next byte that matters.
    if (sets.in == In::text && !sets.lineDrawing[size_t(sets.locked)]) {
      while (at < bytes.size() && bytes[at] != 0x1B && bytes[at] != 0x0E && bytes[at] != 0x0F) ++at;
    } else if (sets.in == In::controlSequence) {
      while (at < bytes.size() && bytes[at] != 0x1B && bytes[at] != '!' &&
             (bytes[at] < 0x40 || bytes[at] > 0x7E))
        ++at;
    } else if (sets.in == In::string) {
      while (at < bytes.size() && bytes[at] != 0x1B && bytes[at] != 0x07) ++at;
    }
    if (at >= bytes.size()) break;
    const Byte kind = followByte(sets, static_cast<unsigned char>(bytes[at]));
    if (kind == Byte::lineDrawingBlank) {
      vterm_input_write(Terminal.vt, bytes.data() + from, at - from);
      vterm_input_write(Terminal.vt, "\xC2\xA0", 2);
      from = at + 1;
    } else if (kind == Byte::movingCells) {
      vterm_input_write(Terminal.vt, bytes.data() + from, at - from);
      vterm_screen_flush_damage(Terminal.screen);
      from = at;
    } else if (kind == Byte::lineSize && at >= from + 2) {
      vterm_input_write(Terminal.vt, bytes.data() + from, at - 2 - from);
      writeLineSize(bytes[at]);
      from = at + 1;
    }
  }
  vterm_input_write(Terminal.vt, bytes.data() + from, bytes.size() - from);
}

// The blinking cells drawn again in the phase of the run's clock, when it has changed. Whether
// any are on the screen is known only from their drawing: a look over the screen that finds
// none ends the blinking until one is drawn again.
void redrawBlinking(bool shown) {
  if (shown == Terminal.blinkShown || !Terminal.blinking) {
    Terminal.blinkShown = shown;
    return;
  }
  Terminal.blinkShown = shown;
  Terminal.blinking = false;
  VTermScreenCell cell;
  for (int row = 0; row < Terminal.rows; ++row) {
    const VTermLineInfo line = lineInfo(row);
    for (int column = 0; column < Terminal.columns; ++column) {
      vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cell);
      if (!cell.attrs.blink) continue;
      if (!Terminal.alternate && untouchedAt(row, column)) continue;
      drawFromTerminal(row, column, line);
    }
  }
  ++Vga.frameVersion;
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

int damage(VTermRect rect, void*) {
  Terminal.pushedSinceDrawn = 0;
  for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, Terminal.rows); ++row) {
    const VTermLineInfo line = lineInfo(row);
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
            drawFromTerminal(row, column, line);
          break;
        case Flushing::none:
          if (!Terminal.alternate) untouchedAt(row, column) = 0;
          drawFromTerminal(row, column, line);
          break;
      }
    }
  }
  ++Vga.frameVersion;
  return 1;
}

int moveRect(VTermRect dest, VTermRect src, void*) {
  const int rows = src.end_row - src.start_row, columns = src.end_col - src.start_col;
  // The emulation's line sizes stay with the rows, not with the lines that move through them,
  // and a cell of a double-width line is not where its pixels are: such rows are drawn again.
  for (int r = 0; r < rows; ++r)
    if (doubleWidthRow(src.start_row + r) || doubleWidthRow(dest.start_row + r)) return 0;
  Terminal.pushedSinceDrawn = 0;
  moveTextCells(dest.start_row + 1, dest.start_col + 1, src.start_row + 1, src.start_col + 1, rows,
                columns);
  if (src.start_col == 0 && src.end_col == Terminal.columns)
    selectionRowsMoved(src.start_row, src.end_row, dest.start_row);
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
        // The kept halves are the main screen's; the alternate screen has its own lines.
        for (std::vector<HistoryCell>& kept : Terminal.rightHalves) kept.clear();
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
    case VTERM_PROP_MOUSE:
      Terminal.mouseMode = value->number;
      break;
    default:
      break;
  }
  return 1;
}

void sendToProgram(const char* bytes, size_t length, void*) {
  std::string_view sent(bytes, length);
  std::string mended;
  if (Terminal.answering && mendTerminalAnswer(Terminal.guard, sent, mended)) sent = mended;
  const ToProgram& to =
      Terminal.answering && Terminal.answers ? Terminal.answers : Terminal.toProgram;
  if (to) to(sent);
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

// A line built for the history without the emulation: each cell printed in its pen, or blank
// as its pen erases; a blank cell of a line that the screen as drawn still shows, and that the
// terminal never drew, as the screen shows it (as pushLine reads it). No pens: all in pen 0.
void pushBuiltLine(const char* characters, const uint8_t* pens) {
  const int columns = Terminal.columns;
  const int row = Terminal.pushedSinceDrawn++;
  HistoryCell* line = pushHistoryLine(columns);
  if (!line) return;
  const int width = std::min(columns, kHistoryColumns);
  const bool onScreen = row < Terminal.rows;
  const PenBook& book = Terminal.book;
  // Most lines are in one pen: their cells are chosen without looking a pen up each.
  const uint8_t first = pens ? pens[0] : 0;
  if (!onScreen &&
      (!pens || std::all_of(pens, pens + width, [first](uint8_t pen) { return pen == first; }))) {
    const HistoryCell printed = book.printed[first], blank = book.blank[first];
    for (int column = 0; column < width; ++column) {
      line[column] = characters[column] == 0 ? blank : printed;
      if (characters[column] != 0) line[column].character = uint8_t(characters[column]);
    }
    return;
  }
  for (int column = 0; column < width; ++column) {
    const uint8_t pen = pens ? pens[column] : 0;
    if (characters[column] != 0) {
      line[column] = book.printed[pen];
      line[column].character = uint8_t(characters[column]);
    } else if (onScreen && untouchedAt(row, column)) {
      line[column] = historyCellOfScreen(row, column);
    } else {
      line[column] = book.blank[pen];
    }
  }
}

Pen penOf(VTerm* vt) {
  const VTermState* state = vterm_obtain_state(vt);
  VTermValue value;
  Pen pen;
  const auto number = [&](VTermAttr attr) {
    vterm_state_get_penattr(state, attr, &value);
    return attr == VTERM_ATTR_UNDERLINE || attr == VTERM_ATTR_FONT ? value.number : value.boolean;
  };
  pen.bold = number(VTERM_ATTR_BOLD);
  pen.underline = number(VTERM_ATTR_UNDERLINE);
  pen.italic = number(VTERM_ATTR_ITALIC);
  pen.blink = number(VTERM_ATTR_BLINK);
  pen.reverse = number(VTERM_ATTR_REVERSE);
  pen.strike = number(VTERM_ATTR_STRIKE);
  pen.font = number(VTERM_ATTR_FONT);
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.fg = value.color;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.bg = value.color;
  return pen;
}

bool sameColour(const VTermColor& a, const VTermColor& b) {
  if (a.type != b.type) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

bool samePen(const Pen& a, const Pen& b) {
  return a.bold == b.bold && a.underline == b.underline && a.italic == b.italic &&
         a.blink == b.blink && a.reverse == b.reverse && a.strike == b.strike && a.font == b.font &&
         sameColour(a.fg, b.fg) && sameColour(a.bg, b.bg);
}

// A sequence of its own for each colour: libvterm holds at most 16 parameters in one.
void appendColour(std::string& out, const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    out += foreground ? "\x1b[39m" : "\x1b[49m";
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    out += foreground ? "\x1b[38;5;" : "\x1b[48;5;";
    out += std::to_string(colour.indexed.idx) + "m";
  } else {
    out += foreground ? "\x1b[38;2;" : "\x1b[48;2;";
    out += std::to_string(colour.rgb.red) + ";" + std::to_string(colour.rgb.green) + ";" +
           std::to_string(colour.rgb.blue) + "m";
  }
}

// Sequences that set the whole pen to `pen`.
std::string penSequence(const Pen& pen) {
  std::string out = "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  if (pen.underline == 1) out += ";4";
  if (pen.underline == 2) out += ";21";
  if (pen.underline > 2) out += ";4:" + std::to_string(pen.underline);
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  if (pen.font) out += ";" + std::to_string(10 + pen.font);
  out += "m";
  appendColour(out, pen.fg, true);
  appendColour(out, pen.bg, false);
  return out;
}

void writeTo(VTerm* vt, std::string_view bytes) {
  vterm_input_write(vt, bytes.data(), bytes.size());
}

// The small emulation in `pen`; false when no sequence made here gives it.
bool bookAt(const Pen& pen) {
  writeTo(Terminal.book.vt, penSequence(pen));
  return samePen(penOf(Terminal.book.vt), pen);
}

// The number of the pen the small emulation is in, added with its cells when new; -1 when the
// book is full.
int bookPen(const Pen& pen) {
  std::vector<BookPen>& pens = Terminal.book.pens;
  for (size_t n = 0; n < pens.size(); ++n)
    if (samePen(pens[n].pen, pen)) return int(n);
  if (pens.size() > 255) return -1;
  VTerm* vt = Terminal.book.vt;
  VTermScreen* screen = vterm_obtain_screen(vt);
  VTermScreenCell cell;
  BookPen added{pen, {}, {}};
  // A line scrolled in, then a character printed on it.
  writeTo(vt, "\r\n");
  vterm_screen_get_cell(screen, VTermPos{1, 1}, &cell);
  added.blank = historyCellOf(cell);
  writeTo(vt, "x");
  vterm_screen_get_cell(screen, VTermPos{1, 0}, &cell);
  added.printed = historyCellOf(cell);
  pens.push_back(added);
  Terminal.book.printed[pens.size() - 1] = added.printed;
  Terminal.book.blank[pens.size() - 1] = added.blank;
  return int(pens.size()) - 1;
}

// A book for a chunk printed from the main emulation's pen; false when it cannot be followed.
bool openBook() {
  PenBook& book = Terminal.book;
  if (book.open) return true;
  if (!book.vt) {
    book.vt = vterm_new(2, 8);
    vterm_set_utf8(book.vt, 1);
    vterm_screen_reset(vterm_obtain_screen(book.vt), 1);
    writeTo(book.vt, "\x1b[2;1H");
  }
  book.pens.clear();
  book.memo.clear();
  book.lastHit = 0;
  const Pen pen = penOf(Terminal.vt);
  if (!bookAt(pen) || bookPen(pen) != 0) return false;
  book.open = true;
  return true;
}

// What the small emulation makes of the parameters from the pen `pen`, numbered.
PenStep learnPen(int pen, std::string_view parameters) {
  PenBook& book = Terminal.book;
  const std::string sequence = "\x1b[" + std::string(parameters) + "m";
  // The same whatever the pen before: the same after the plain pen and after one with
  // everything set otherwise.
  writeTo(book.vt, "\x1b[0m" + sequence);
  const Pen fromPlain = penOf(book.vt);
  writeTo(book.vt, "\x1b[0;1;3;4;5;7;9;11m\x1b[38;5;123m\x1b[48;5;234m" + sequence);
  const bool whole = samePen(fromPlain, penOf(book.vt));
  if (!bookAt(book.pens[size_t(pen)].pen)) return {};
  writeTo(book.vt, sequence);
  return {bookPen(penOf(book.vt)), whole};
}

PenStep penAfter(int pen, std::string_view parameters) {
  PenBook& book = Terminal.book;
  if (!openBook()) return {};
  std::vector<PenMemo>& memo = book.memo;
  if (book.lastHit < memo.size() && memo[book.lastHit].from == pen &&
      memo[book.lastHit].parameters == parameters)
    return memo[book.lastHit].step;
  for (size_t n = 0; n < memo.size(); ++n) {
    if (memo[n].from == pen && memo[n].parameters == parameters) {
      book.lastHit = n;
      return memo[n].step;
    }
  }
  // Past so many, the output is not a flood of a few colours.
  if (memo.size() >= 4096) return {};
  const PenStep step = learnPen(pen, parameters);
  memo.push_back({pen, std::string(parameters), step});
  book.lastHit = memo.size() - 1;
  return step;
}

const VTermScreenCallbacks kCallbacks = {
    damage, moveRect, moveCursor, setTerminalProperty, ringBell, nullptr, pushLine, nullptr,
};
const VTermScreenCallbacks kCallbacksKeepingLines = {
    damage, moveRect, moveCursor, setTerminalProperty, ringBell, nullptr, nullptr, nullptr,
};

// Plain text for the main screen: by flood.h's plan when it scrolls screens by.
void feedPlain(std::string_view text) {
  FloodPlan& plan = Terminal.plan;
  VTermPos cursor{0, 0};
  vterm_state_get_cursorpos(vterm_obtain_state(Terminal.vt), &cursor);
  Terminal.book.open = false;
  if (!Terminal.floods || Terminal.alternate || !plainModes(Terminal.modes) ||
      !planFlood(text, Terminal.rows, Terminal.columns, plan, cursor.row, penAfter) ||
      !openBook()) {
    emulate(text);
    return;
  }
  vterm_input_write(Terminal.vt, text.data(), plan.lead);
  // The rows above the cursor scroll off first, as the emulation would push them.
  std::vector<VTermScreenCell> cells(size_t(Terminal.columns));
  for (int row = 0; row < Terminal.rows - 1; ++row) {
    for (int column = 0; column < Terminal.columns; ++column)
      vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cells[size_t(column)]);
    pushLine(Terminal.columns, cells.data(), nullptr);
  }
  for (size_t line = 0; line < plan.lineCount; ++line)
    pushBuiltLine(plan.cells.data() + line * size_t(Terminal.columns),
                  plan.pens.empty() ? nullptr : plan.pens.data() + line * size_t(Terminal.columns));
  // The pen in force where the emulation goes on, the bottom row blank in that pen as its line
  // scrolled in (the lead's last line left it blank in the pen before), and the cursor, at the
  // start of that row after the lead, where the line begins. The sequences made here have one
  // parameter each: the emulation is left with the parameters of the others as it would be.
  std::string at;
  for (const auto& [from, to] : plan.penSequences) at.append(text.substr(from, to - from));
  at += "\x1b[2K";
  if (plan.screenColumn > 0) at += "\x1b[" + std::to_string(plan.screenColumn) + "C";
  vterm_input_write(Terminal.vt, at.data(), at.size());
  // Every line the rest scrolls off is in the history already: the emulation is not asked to
  // hand them over (which costs it a cell read each).
  vterm_screen_set_callbacks(Terminal.screen, &kCallbacksKeepingLines, nullptr);
  vterm_input_write(Terminal.vt, text.data() + plan.screenFrom, text.size() - plan.screenFrom);
  vterm_screen_set_callbacks(Terminal.screen, &kCallbacks, nullptr);
}

// What the guard passed: up to its plain end as it is, the modes followed; the plain end by
// feedPlain.
void feedGuarded(std::string_view bytes) {
  const size_t plainFrom = plainEnd(bytes);
  const std::string_view rest = bytes.substr(0, plainFrom);
  followModes(Terminal.modes, rest, Terminal.rows);
  emulate(rest);
  if (plainFrom < bytes.size()) feedPlain(bytes.substr(plainFrom));
}

// What the guard passed, and where it left a scroll of columns, that scroll, done where the
// cursor is then.
void feedGuardedEditingAtTheCursor() {
  const std::string_view bytes = Terminal.guarded;
  size_t from = 0;
  for (const GuardCursorEdit& scroll : Terminal.guard.cursorEdits) {
    if (scroll.at > from) feedGuarded(bytes.substr(from, scroll.at - from));
    from = scroll.at;
    VTermPos cursor{0, 0};
    vterm_state_get_cursorpos(vterm_obtain_state(Terminal.vt), &cursor);
    const bool fill = scroll.edit == GuardEdit::alignmentFill;
    const std::string moves = cursorEditBytes(scroll, cursor.row, cursor.col,
                                              fill ? penSequence(penOf(Terminal.vt)) : "");
    if (!moves.empty()) feedGuarded(moves);
  }
  Terminal.guard.cursorEdits.clear();
  if (from < bytes.size()) feedGuarded(bytes.substr(from));
}

// ---- The cursor mark: the two bottom lines of its cell (the last one in 8-line cells), as
// a PC's text cursor. Never in mode 0, whose screenshots show no cursor.

int markLines() {
  return Vga.mode == 13 ? 1 : 2;
}

uint8_t* markPixels(int line) {
  const int height = cellHeight();
  const int y = Terminal.markAt.row * height + height - markLines() + line;
  return Vga.pixels + size_t(y) * Vga.width + size_t(Terminal.markAt.col) * Terminal.markWidth;
}

void hideMark() {
  if (!Terminal.markShown) return;
  Terminal.markShown = false;
  for (int line = 0; line < markLines(); ++line)
    std::memcpy(markPixels(line), Terminal.underMark.data() + line * 16,
                size_t(Terminal.markWidth));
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
  const bool doubled = doubleWidthRow(at.row);
  Terminal.markWidth = doubled ? 16 : 8;
  if (doubled && at.col >= Terminal.columns / 2) return;
  Terminal.markShown = true;
  for (int line = 0; line < markLines(); ++line) {
    uint8_t* pixels = markPixels(line);
    std::memcpy(Terminal.underMark.data() + line * 16, pixels, size_t(Terminal.markWidth));
    std::fill(pixels, pixels + Terminal.markWidth, static_cast<uint8_t>(fg));
  }
  ++Vga.frameVersion;
}

// ---- Selection (selection.h): the text of a cell for a copy.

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

// What a terminal sends for the mouse, as libvterm encodes it for the modes the program set
// (clicks, drags, every move; the old bytes or the SGR form).
void reportMouse(VTermPos at, int buttons, int wheel) {
  vterm_mouse_move(Terminal.vt, at.row, at.col, VTERM_MOD_NONE);
  for (int step = 0; step < std::abs(wheel); ++step)
    vterm_mouse_button(Terminal.vt, wheel > 0 ? 4 : 5, true, VTERM_MOD_NONE);
  static constexpr std::pair<int, int> kButtons[] = {{1, 1}, {2, 3}};
  for (const auto& [bit, button] : kButtons) {
    if ((buttons & bit) != (Terminal.reportedButtons & bit))
      vterm_mouse_button(Terminal.vt, button, (buttons & bit) != 0, VTERM_MOD_NONE);
  }
  Terminal.reportedButtons = buttons;
}

// The driver's position is in 640x480 whatever the mode (80x25 cells are 8 by 19.2 of it).
VTermPos cellAt(int x, int y) {
  return {std::clamp(y * Terminal.rows / 480, 0, Terminal.rows - 1),
          std::clamp(x * Terminal.columns / 640, 0, Terminal.columns - 1)};
}

// The wheel over a full-screen program that did not ask for the mouse: the cursor keys, so
// that a pager or an editor scrolls.
void wheelAsCursorKeys(int wheel) {
  const int steps = std::min(std::abs(wheel), 100);
  for (int key = 0; key < steps * kWheelLines; ++key)
    vterm_keyboard_key(Terminal.vt, wheel > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN, VTERM_MOD_NONE);
}

// The mouse driver's listener while the terminal is open. A program that asked for the mouse
// gets it, unless Shift is held (or a selection is being dragged): then it selects, as it
// always does for a program that did not ask, and the wheel pages the history. A button gives
// the live screen back first, as a key does. The alternate screen has no history of its own:
// there the wheel is the cursor keys, unless that is turned off.
void mouseChanged(int x, int y, int buttons, int wheel) {
  if (!Terminal.vt) return;
  const VTermPos at = cellAt(x, y);
  if (buttons != Terminal.reportedButtons) leaveScrollback();
  if (Terminal.mouseMode != VTERM_PROP_MOUSE_NONE && !Mouse.shift && !selectionDragging()) {
    reportMouse(at, buttons, wheel);
    return;
  }
  Terminal.reportedButtons = buttons;
  if (wheel == 0) {
    hideMark();
    selectWithMouse(x, y, buttons);
    showMark();
  } else if (selectionDragging()) {
    return;
  } else if (!Terminal.alternate) {
    wheelScrollback(wheel);
  } else if (AlternateScroll && Terminal.mouseMode == VTERM_PROP_MOUSE_NONE) {
    wheelAsCursorKeys(wheel);
  }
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

// A terminal left open is dropped as it is, without drawing.
void resetTerminal() {
  if (Terminal.vt) vterm_free(Terminal.vt);
  if (Terminal.book.vt) vterm_free(Terminal.book.vt);
  if (Mouse.listener == mouseChanged) Mouse.listener = nullptr;
  setCellTextReader(nullptr);
  Terminal = TerminalState{};
}

}  // namespace

void openTerminal(ToProgram toProgram, ToProgram answers) {
  if (Terminal.vt) closeTerminal();
  resetTerminal();
  Terminal.rows = Vga.textRows;
  Terminal.columns = Vga.textColumns;
  Terminal.foreground = Vga.mode == 0                 ? (Vga.foreground & 15)
                        : (Vga.foreground & 255) > 15 ? 15
                                                      : Vga.foreground;
  Terminal.background = Vga.mode == 0 ? (Vga.background & 7) : 0;
  Terminal.untouched.assign(size_t(Terminal.rows) * Terminal.columns, 1);
  Terminal.rightHalves.assign(size_t(Terminal.rows), {});
  Terminal.guard.rows = Terminal.rows;
  Terminal.guard.columns = Terminal.columns;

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
  Terminal.answers = std::move(answers);
  Terminal.reportedButtons = Mouse.buttons;
  Mouse.listener = mouseChanged;
  setCellTextReader(appendSelectedCell);
  showMark();
}

void closeTerminal() {
  if (!Terminal.vt) return;
  leaveScrollback();
  drawTerminal();
  hideMark();
  dropSelection();
  setCellTextReader(nullptr);
  // What blinks is left shown: nothing makes it blink once the program has ended.
  redrawBlinking(true);
  if (Terminal.carriageReturn) transcriptWrite("\r");
  // Where the program left its cursor is where the interpreter goes on.
  setCursor(std::clamp(Terminal.cursor.row + 1, 1, Vga.textRows),
            std::clamp(Terminal.cursor.col + 1, 1, Vga.textColumns));
  resetTerminal();
}

int terminalCursorColumn() {
  return Terminal.cursor.col;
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
  hideSelection();
  Terminal.guarded.clear();
  guardTerminalOutput(Terminal.guard, bytes, Terminal.guarded);
  Terminal.answering = true;
  feedGuardedEditingAtTheCursor();
  Terminal.answering = false;
  Terminal.drawDue = true;
  // The view is drawn over the live screen: what is owed to the live screen is drawn now.
  if (scrollbackShown()) drawTerminal();
}

void drawTerminal() {
  if (!Terminal.vt || !Terminal.drawDue) return;
  Terminal.drawDue = false;
  showLiveForDrawing();
  redrawBlinking(blinkPhaseShown());
  vterm_screen_flush_damage(Terminal.screen);
  dropSelectionIfChanged();
  showSelection();
  showMark();
  showViewAfterDrawing();
}

void blinkTerminal() {
  if (!Terminal.vt || !Terminal.blinking || scrollbackShown()) return;
  const bool shown = blinkPhaseShown();
  if (shown == Terminal.blinkShown) return;
  hideMark();
  hideSelection();
  redrawBlinking(shown);
  showSelection();
  showMark();
}

void terminalKey(std::string_view pcKey) {
  if (!Terminal.vt) return;
  // The history's page keys are the terminal's; any other key goes back to the live screen.
  if (takeScrollbackKey(pcKey)) return;
  terminalPasteEnded();
  std::optional<TerminalKeyPress> press = terminalKeyOf(pcKey);
  if (!press) return;
  if (!press->bytes.empty())
    sendToProgram(press->bytes.data(), press->bytes.size(), nullptr);
  else if (press->key != VTERM_KEY_NONE)
    vterm_keyboard_key(Terminal.vt, press->key, press->modifiers);
  else
    vterm_keyboard_unichar(Terminal.vt, press->character, press->modifiers);
}

void terminalPaste(std::string_view text) {
  if (!Terminal.vt) return;
  std::string sent;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 ? c != 0x7F : c == '\t' || c == '\r') sent += c;
  if (sent.empty()) return;
  if (!Terminal.pasting) vterm_keyboard_start_paste(Terminal.vt);
  Terminal.pasting = true;
  sendToProgram(sent.data(), sent.size(), nullptr);
}

void terminalPasteEnded() {
  if (!Terminal.vt || !Terminal.pasting) return;
  vterm_keyboard_end_paste(Terminal.vt);
  Terminal.pasting = false;
}

void setAlternateScroll(bool on) {
  AlternateScroll = on;
}

void setTerminalFloods(bool on) {
  Terminal.floods = on;
}

bool terminalWantsMouse() {
  return Terminal.vt && Terminal.mouseMode != VTERM_PROP_MOUSE_NONE;
}

}  // namespace zavo
