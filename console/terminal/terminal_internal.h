// What the pieces of the terminal share beyond terminal.h: the one open terminal's record (its
// libvterm, the cells it has not drawn, its cursor mark, its pens for floods) and what each
// piece offers the others. terminal.cpp owns libvterm and its callbacks; terminal_cells draws
// the emulation's cells through display/cells.h; flood_feed feeds plain text and lines into the
// history; terminal_charsets follows the character sets before the emulation reads the bytes;
// terminal_marks draws the cursor mark and writes the transcript; terminal_mouse reports the
// mouse or selects; terminal_selection reads a cell's text for a copy.
#pragma once

#include <vterm.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/display/cells.h"
#include "console/hook.h"
#include "console/input/mouse.h"
#include "console/machine_part.h"
#include "console/terminal/flood.h"
#include "console/terminal/guard.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/terminal.h"

namespace zavo {

// ---- The pens of a flood (flood.h). What the emulation makes of a pen sequence is learnt from
// a small emulation of its own, put first in the pen before it by a sequence made here (and
// checked to give that pen); each pen's printed and blank cells are read back from there.

// A pen as the emulation keeps it.
struct Pen {
  VTermColor fg{}, bg{};
  int bold = 0, underline = 0, italic = 0, blink = 0, reverse = 0, strike = 0, font = 0;

  // A colour is a union of its kinds: libvterm tells when two are the same.
  bool operator==(const Pen& other) const {
    return vterm_color_is_equal(&fg, &other.fg) && vterm_color_is_equal(&bg, &other.bg) &&
           bold == other.bold && underline == other.underline && italic == other.italic &&
           blink == other.blink && reverse == other.reverse && strike == other.strike &&
           font == other.font;
  }
};

struct BookPen {
  Pen pen;
  HistoryCell printed, blank;

  bool operator==(const BookPen&) const = default;
};

struct PenMemo {
  int from = 0;
  std::string parameters;
  PenStep step;

  bool operator==(const PenMemo&) const = default;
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

  bool operator==(const PenBook&) const = default;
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

  bool operator==(const Charsets&) const = default;
};

inline bool operator==(VTermPos a, VTermPos b) {
  return a.row == b.row && a.col == b.col;
}

// Where the terminal's keys and answers go: two are alike when both are set or neither is.
struct ProgramSink : ToProgram {
  using ToProgram::ToProgram;
  using ToProgram::operator=;
  bool operator==(const ProgramSink& other) const { return !*this == !other; }
};

struct TerminalState {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 0, columns = 0;
  int foreground = 7, background = 0;  // the default colours, as PC colours
  std::vector<uint8_t> untouched;      // one a cell of the main screen
  bool alternate = false;
  Flushing flushing = Flushing::none;
  ScreenCopy saved;  // the screen as it was when the alternate screen came
  VTermPos cursor{0, 0};
  bool cursorVisible = true;
  // The cursor mark as drawn, and the pixels under it.
  bool markShown = false;
  VTermPos markAt{0, 0};
  std::array<uint8_t, 16 * 2> underMark{};
  ProgramSink toProgram;  // keys go there, and answers when there is no `answers`
  ProgramSink answers;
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
  HookScope<MouseListener> listening;  // the driver's changes, reported to the program

  bool operator==(const TerminalState&) const = default;
};

// Known by its name in every piece as the part's own value, which the compiler reaches
// directly (a reference defined in one file would be a pointer read at every use).
extern MachinePart<TerminalState> TerminalPart;
inline TerminalState& Terminal = TerminalPart.value;

// Whether the program has not drawn the main screen's cell (row, column): read for every cell
// drawn, so inline.
inline uint8_t& untouchedAt(int row, int column) {
  return Terminal.untouched[size_t(row) * size_t(Terminal.columns) + size_t(column)];
}
// The wheel sends the cursor keys on the alternate screen of a program that did not ask for the
// mouse, as the host's terminals do; kept across terminals, set from the options.
extern bool& AlternateScroll;

// ---- terminal.cpp: the emulation's callbacks, with the history's lines or without them.
extern const VTermScreenCallbacks kCallbacks;
extern const VTermScreenCallbacks kCallbacksKeepingLines;
// What the terminal sends: to the program, or its answers to where they go.
void sendToProgram(const char* bytes, size_t length, void*);

// ---- terminal_cells.cpp
// The PC colour (0-15) of one of the emulation's colours, the palette as it is set now.
int pcColour(const VTermColor& colour);
uint8_t pcCharacter(uint32_t point);
HistoryCell historyCellOf(const VTermScreenCell& cell);
bool blinkPhaseShown();
// The emulation's size of a row: single, double width, or a half of double height.
VTermLineInfo lineInfo(int row);
bool doubleWidthRow(int row);
void drawFromTerminal(int row, int column, VTermLineInfo line);
// A cell of the main screen as it was when the alternate screen came.
void drawFromCopy(int row, int column);
void saveScreen();
void keepRightHalf(int row);
void bringRightHalfBack(int row);
void redrawBlinking(bool shown);

// ---- terminal_charsets.cpp
// Bytes into the emulation, the line-drawing set's blank given as a no-break space and the
// line-size sequences taken apart.
void emulate(std::string_view bytes);

// ---- flood_feed.cpp
// The emulation's callback for a line scrolled off the top of the main screen.
int pushLine(int columns, const VTermScreenCell* cells, void*);
// What the guard passed (Terminal.guarded) into the emulation, floods of plain text laid out
// by flood.h's plan.
void feedGuardedEditingAtTheCursor();

// ---- terminal_marks.cpp
void hideMark();
void showMark();
void writeTranscript(std::string_view bytes);

// ---- terminal_mouse.cpp
// The mouse driver's listener while the terminal is open.
void mouseChanged(int x, int y, int buttons, int wheel);

// ---- terminal_selection.cpp
void appendSelectedCell(std::string& text, int row, int column);

}  // namespace zavo
