// The terminal of host programs, on libvterm's screen: this is the core that owns the emulation
// and takes its callbacks. Damage is merged (with scrolls kept apart), so what a program prints
// is drawn as whole rectangles and moved blocks once for each piece of output, not character by
// character.
//
// The emulation knows only what the program drew; the cells it has not drawn still show what
// the screen held before (the prompt, the desktop). Those cells are remembered as untouched and
// move with the scrolls. The alternate screen is drawn over everything; on its way back the
// untouched cells come back from a copy of the screen taken on the way in.
//
// The rest is in its own files (terminal_internal.h): the cells and colours, the character
// sets, the flood feed and the history's lines, the cursor mark and the transcript, the mouse,
// and the selection's text.
#include "console/terminal/terminal.h"

#include <vterm.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/mouse.h"
#include "console/machine_part.h"
#include "console/sound/music.h"
#include "console/terminal/guard.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/terminal/terminal_internal.h"
#include "console/terminal/terminal_keys.h"
#include "console/transcript.h"

namespace zavo {

// The wheel sends the cursor keys on the alternate screen of a program that did not ask for the
// mouse, as the host's terminals do; kept across terminals, set from the options.
struct TerminalOptions {
  bool alternateScroll = true;

  bool operator==(const TerminalOptions&) const = default;
};
MachinePart<TerminalOptions> TerminalOptionsPart{"terminal options", MachineLayer::terminal};
bool& AlternateScroll = TerminalOptionsPart.value.alternateScroll;

// A terminal left open at a reset is dropped as it is, its libvterm handles freed.
void resetTerminal();

MachinePart<TerminalState> TerminalPart{"terminal", MachineLayer::terminal, resetTerminal};

namespace {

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

}  // namespace

// A terminal left open is dropped as it is, without drawing.
void resetTerminal() {
  if (Terminal.vt) vterm_free(Terminal.vt);
  if (Terminal.book.vt) vterm_free(Terminal.book.vt);
  Terminal.listening.release();
  setCellTextReader(nullptr);
  Terminal = TerminalState{};
}

void sendToProgram(const char* bytes, size_t length, void*) {
  std::string_view sent(bytes, length);
  std::string mended;
  if (Terminal.answering && mendTerminalAnswer(Terminal.guard, sent, mended)) sent = mended;
  const ToProgram& to =
      Terminal.answering && Terminal.answers ? Terminal.answers : Terminal.toProgram;
  if (to) to(sent);
}

const VTermScreenCallbacks kCallbacks = {
    damage, moveRect, moveCursor, setTerminalProperty, ringBell, nullptr, pushLine, nullptr,
};
const VTermScreenCallbacks kCallbacksKeepingLines = {
    damage, moveRect, moveCursor, setTerminalProperty, ringBell, nullptr, nullptr, nullptr,
};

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
  Terminal.listening = HookScope<MouseListener>(Mouse.listener, mouseChanged);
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
