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
#include "console/input/mouse.h"
#include "console/sound/music.h"
#include "console/terminal/flood.h"
#include "console/terminal/guard.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/terminal_keys.h"
#include "console/transcript.h"

namespace zavo {

namespace {

// A stretch of the screen chosen with the mouse, from the anchor (where the button went down)
// to the head (where it is now), in reading order; shown reversed.
struct Selection {
  bool active = false;    // there is one (shown while the screen is not being drawn)
  bool dragging = false;  // the left button is still down
  bool moved = false;     // the head left the anchor's cell: a drag, not a click
  bool shown = false;     // its cells are reversed on the screen now
  VTermPos anchor{0, 0}, head{0, 0};
};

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
  Selection selection;
  int pushedSinceDrawn = 0;  // lines into the history since damage was last drawn
  bool drawDue = false;      // output fed that is not drawn yet
  PlainModes modes;          // whether plain text may take the short way (flood.h)
  bool floods = true;        // it may (off to compare with the emulation reading everything)
  FloodPlan plan;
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

// A line built for the history without the emulation: the cells the program printed in the
// pen in force, the others blank as the emulation erases them. A line that the screen as drawn
// still shows goes the emulation's way, for its untouched cells.
void pushBuiltLine(const char* characters, const VTermScreenCell& blank,
                   const VTermScreenCell& printed, const HistoryCell& blankCell,
                   const HistoryCell& printedCell) {
  const int columns = Terminal.columns;
  if (Terminal.pushedSinceDrawn < Terminal.rows) {
    std::vector<VTermScreenCell> cells(size_t(columns), blank);
    for (int column = 0; column < columns; ++column) {
      if (characters[column] == 0) continue;
      cells[size_t(column)] = printed;
      cells[size_t(column)].chars[0] = uint8_t(characters[column]);
    }
    pushLine(columns, cells.data(), nullptr);
    return;
  }
  ++Terminal.pushedSinceDrawn;
  HistoryCell* line = pushHistoryLine(columns);
  if (!line) return;
  const int width = std::min(columns, kHistoryColumns);
  for (int column = 0; column < width; ++column) {
    line[column] = characters[column] == 0 ? blankCell : printedCell;
    if (characters[column] != 0) line[column].character = uint8_t(characters[column]);
  }
}

// The pen's cell: what the emulation gives a character printed now.
VTermScreenCell penCell(const VTermScreenCell& blank) {
  VTermState* state = vterm_obtain_state(Terminal.vt);
  VTermValue value;
  VTermScreenCell cell = blank;
  cell.width = 1;
  const auto flag = [&](VTermAttr attr) {
    vterm_state_get_penattr(state, attr, &value);
    return value.boolean ? 1u : 0u;
  };
  cell.attrs.bold = flag(VTERM_ATTR_BOLD);
  cell.attrs.reverse = flag(VTERM_ATTR_REVERSE);
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  cell.attrs.underline = unsigned(value.number) & 3u;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  cell.fg = value.color;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  cell.bg = value.color;
  return cell;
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
  if (!Terminal.floods || Terminal.alternate || !plainModes(Terminal.modes) ||
      !planFlood(text, Terminal.rows, Terminal.columns, plan, cursor.row)) {
    vterm_input_write(Terminal.vt, text.data(), text.size());
    return;
  }
  vterm_input_write(Terminal.vt, text.data(), plan.lead);
  VTermScreenCell blank;
  vterm_screen_get_cell(Terminal.screen, VTermPos{Terminal.rows - 1, 0}, &blank);
  const VTermScreenCell printed = penCell(blank);
  // The rows above the cursor scroll off first, as the emulation would push them.
  std::vector<VTermScreenCell> cells(size_t(Terminal.columns));
  for (int row = 0; row < Terminal.rows - 1; ++row) {
    for (int column = 0; column < Terminal.columns; ++column)
      vterm_screen_get_cell(Terminal.screen, VTermPos{row, column}, &cells[size_t(column)]);
    pushLine(Terminal.columns, cells.data(), nullptr);
  }
  const HistoryCell blankCell = historyCellOf(blank), printedCell = historyCellOf(printed);
  for (size_t line = 0; line < plan.lineCount; ++line)
    pushBuiltLine(plan.cells.data() + line * size_t(Terminal.columns), blank, printed, blankCell,
                  printedCell);
  const std::string at =
      "\x1b[" + std::to_string(Terminal.rows) + ";" + std::to_string(plan.screenColumn + 1) + "H";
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
  vterm_input_write(Terminal.vt, rest.data(), rest.size());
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
    const std::string moves = cursorEditBytes(scroll, cursor.row, cursor.col);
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

// ---- Selection: the cells reversed in place (their colours inverted, which undone is the
// same change again), so that nothing needs to be redrawn when it goes; it goes before each
// piece of output and comes back after it, as the cursor mark does.

bool before(VTermPos a, VTermPos b) {
  return a.row < b.row || (a.row == b.row && a.col < b.col);
}

template <typename EachCell>
void forSelectedCells(EachCell each) {
  const Selection& selection = Terminal.selection;
  const VTermPos from =
      before(selection.head, selection.anchor) ? selection.head : selection.anchor;
  const VTermPos to = before(selection.head, selection.anchor) ? selection.anchor : selection.head;
  for (int row = from.row; row <= to.row; ++row) {
    const int first = row == from.row ? from.col : 0;
    const int last = row == to.row ? to.col : Terminal.columns - 1;
    for (int column = first; column <= last; ++column) each(row, column, column == last);
  }
}

void reverseCell(int row, int column) {
  if (Vga.mode == 0) {
    Vga.pages[Vga.activePage][size_t(row) * kTextPageColumns + column].attribute ^= 0x77;
    return;
  }
  const int height = cellHeight();
  for (int y = 0; y < height; ++y) {
    uint8_t* line = Vga.pixels + size_t(row * height + y) * Vga.width + size_t(column) * 8;
    for (int x = 0; x < 8; ++x) line[x] ^= 0x0F;
  }
}

void toggleSelection() {
  forSelectedCells([](int row, int column, bool) { reverseCell(row, column); });
  Terminal.selection.shown = !Terminal.selection.shown;
  ++Vga.frameVersion;
}

void hideSelection() {
  if (Terminal.selection.shown) toggleSelection();
}

void showSelection() {
  if (Terminal.selection.active && !Terminal.selection.shown) toggleSelection();
}

// A cell the program never drew shows what was there before: read back from the text page, or
// from the pixels by the font (lit: not the colour of the cell's top left corner).
uint8_t shownCharacter(int row, int column) {
  if (Vga.mode == 0)
    return Vga.pages[Vga.activePage][size_t(row) * kTextPageColumns + column].character;
  const int height = cellHeight();
  uint8_t lit[16] = {};
  const uint8_t* corner = Vga.pixels + size_t(row * height) * Vga.width + size_t(column) * 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = corner + size_t(y) * Vga.width;
    for (int x = 0; x < 8; ++x)
      if (line[x] != corner[0]) lit[y] |= uint8_t(0x80 >> x);
  }
  for (int code = 1; code < 256; ++code) {
    const uint8_t* glyph = Vga.mode == 13 ? glyph8x8(uint8_t(code)) : glyph8x16(uint8_t(code));
    if (std::memcmp(glyph, lit, size_t(height)) == 0) return uint8_t(code);
  }
  return ' ';
}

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

// A selected cell's text: what the program printed there as it printed it (the character with
// its combining marks; nothing for the right half of a wide one, a blank for an erased cell),
// or, in a cell it never drew, the PC character shown.
void appendSelectedCell(std::string& text, int row, int column) {
  if (!Terminal.alternate && untouchedAt(row, column)) {
    const uint8_t code = shownCharacter(row, column);
    appendUtf8(text, code == ' ' ? U' ' : unicodeOfCodePage437(code));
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

// The selected text as the host's (UTF-8): each row without its trailing blanks, the rows
// joined by line ends.
std::string selectedText() {
  std::string text, row;
  forSelectedCells([&](int r, int column, bool lastOfRow) {
    appendSelectedCell(row, r, column);
    if (!lastOfRow) return;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row;
    row.clear();
    if (r != (before(Terminal.selection.head, Terminal.selection.anchor)
                  ? Terminal.selection.anchor.row
                  : Terminal.selection.head.row))
      text += '\n';
  });
  return text;
}

VTermPos cellAt(int x, int y) {
  return {std::clamp(y / cellHeight(), 0, Terminal.rows - 1),
          std::clamp(x / 8, 0, Terminal.columns - 1)};
}

// The left button selects: down starts a selection (the old one goes), moving drags its end,
// up copies what it covers to the host's clipboard.
void selectWithMouse(VTermPos at, int buttons) {
  Selection& selection = Terminal.selection;
  const bool left = (buttons & 1) != 0;
  if (left && !selection.dragging) {
    hideMark();
    hideSelection();
    selection = Selection{true, true, false, false, at, at};
    showSelection();
    showMark();
    return;
  }
  if (!selection.dragging) return;
  if (at.row != selection.head.row || at.col != selection.head.col) {
    hideMark();
    hideSelection();
    selection.head = at;
    selection.moved = true;
    showSelection();
    showMark();
  }
  if (left) return;
  selection.dragging = false;
  if (!selection.moved) {
    // A click: nothing chosen.
    hideSelection();
    selection.active = false;
    return;
  }
  hideMark();
  hideSelection();
  const std::string text = selectedText();
  showSelection();
  showMark();
  backend().copyText(text);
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

// The mouse driver's listener while the terminal is open. A program that asked for the mouse
// gets it, unless Shift is held (or a selection is being dragged): then it selects, as it
// always does for a program that did not ask, and the wheel pages the history. A button gives
// the live screen back first, as a key does. The alternate screen has no history of its own:
// there the wheel does nothing.
void mouseChanged(int x, int y, int buttons, int wheel) {
  if (!Terminal.vt) return;
  const VTermPos at = cellAt(x, y);
  if (buttons != Terminal.reportedButtons) leaveScrollback();
  if (Terminal.mouseMode != VTERM_PROP_MOUSE_NONE && !Mouse.shift && !Terminal.selection.dragging) {
    reportMouse(at, buttons, wheel);
    return;
  }
  Terminal.reportedButtons = buttons;
  if (wheel == 0)
    selectWithMouse(at, buttons);
  else if (!Terminal.alternate && !Terminal.selection.dragging)
    wheelScrollback(wheel);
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
  if (Mouse.listener == mouseChanged) Mouse.listener = nullptr;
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
  showMark();
}

void closeTerminal() {
  if (!Terminal.vt) return;
  leaveScrollback();
  drawTerminal();
  hideMark();
  hideSelection();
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
  vterm_screen_flush_damage(Terminal.screen);
  showSelection();
  showMark();
  showViewAfterDrawing();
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

void setTerminalFloods(bool on) {
  Terminal.floods = on;
}

bool terminalWantsMouse() {
  return Terminal.vt && Terminal.mouseMode != VTERM_PROP_MOUSE_NONE;
}

}  // namespace zavo
