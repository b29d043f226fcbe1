// What the guard passed, into the emulation, and the lines that scroll off into the history.
// Plain text that scrolls screens by takes the short way that flood.h plans: the lines that
// would only pass through the screen go into the history as built here, in the cells of the
// pens the emulation would have given them (learnt from a small emulation of its own, a book of
// pens for each chunk), and the emulation reads only what stays on the screen.
#include <vterm.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/terminal_internal.h"

namespace zavo {

namespace {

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

}  // namespace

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

}  // namespace zavo
