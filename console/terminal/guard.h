// What a host program prints, made safe for libvterm before it gets there. The libvterm of the
// platform writes past its argument array on a control sequence of more than 16 parameters,
// wraps its arithmetic on huge numbers, loops for ever on a repeat (CSI b) when the last
// character it drew had no width, and writes past a row repeating a wide one at its end. The guard
// parses the escape syntax as libvterm does and passes only whole sequences it has checked:
//
// - CSI and the header of DCS keep at most 16 parameters and sub-parameters (the rest are
//   dropped, as other terminals drop them), each number at most 65535;
// - CSI b passes only while the last character passed is one libvterm draws one cell wide;
// - OSC and DCS strings keep their first 4096 bytes and their end (BEL or ST); APC, PM and SOS
//   strings, which this libvterm would print as text, are dropped whole;
// - a sequence broken off (by CAN, SUB, ESC, or a byte it cannot hold) is dropped whole, so
//   libvterm is back in its ground state after everything the guard passes.
//
// The terminal is in UTF-8 mode, where libvterm takes bytes 0x80-0x9F as text, never as C1
// controls: only ESC begins a sequence. Control characters inside a sequence act at once, as in
// libvterm, and pass ahead of it. A sequence may be split across calls at any byte.
//
// A character of text is held until it is whole, and passed whole: the C1 controls as
// characters (U+0080-U+009F, C2 80 to C2 9F), which have no width in libvterm (in insert mode
// it then moves cells by a negative count and crashes), are dropped. libvterm's own reading of
// UTF-8 goes on across controls, whole sequences and even a full reset, and draws nothing of a
// character before its next byte of text; so the guard lets controls and sequences pass while
// it holds a character, passes a character broken off by other text as the one replacement
// character libvterm would draw for it, and drops one still held at a full reset (ESC c), after
// which the terminal shows only what comes next. libvterm is never left waiting for the rest
// of a character, which the layout of plain text (flood.h) relies on.
//
// The guard also mends what this libvterm gets wrong of the terminal it claims to be, each as a
// rewrite of the bytes, so that programs see what an xterm shows them:
//
// - a DEC private mode set or reset with several parameters passes as one sequence a mode
//   (libvterm acts on the first only, and ncurses turns mouse reports on in one sequence);
// - DECCOLM (mode 3) does what a VT100 whose width cannot change does: the margins reset, the
//   cursor home, the screen cleared;
// - a scroll region (DECSTBM) or left and right margins (DECSLRM) whose first line is not above
//   its last is dropped, as xterm ignores it;
// - a repeat (CSI b) passes only straight after a printed character: any control or sequence
//   between, another repeat too, leaves nothing to repeat;
// - the character sets (G0-G3 and the one shifted in) are saved with the cursor (ESC 7, CSI s,
//   modes 1048 and 1049) and restored with it (with the default pen when nothing was saved);
//   CSI s (without left and right margins) and CSI u, which this libvterm ignores, pass as the
//   ESC 7 and ESC 8 they are in xterm;
//   a "_" in the line drawing set passes as the blank (U+00A0) it is there; a full reset (ESC c)
//   or a soft one ends concealed text too;
// - concealed text (SGR 8, until SGR 28 or a reset of the pen), which this libvterm does not
//   keep, passes as blanks in the pen's colours, as xterm shows it: each character that is one
//   cell wide as a space (a wider one, whose width only libvterm knows, passes as it is);
//   turns the reversed screen (mode 5) off, which libvterm keeps;
// - in origin mode the cursor's position reports are relative to the margins (the guard keeps
//   the margins and mends libvterm's answer, see mendTerminalAnswer);
// - a scroll left or right (SL, SR), which this libvterm lacks, is left to the guard's owner,
//   which knows where the cursor is, as the columns deleted or inserted at the left margin; and
//   after a line inserted or deleted (IL, DL) the owner puts the cursor at the left margin, as
//   a VT102 does, where libvterm leaves it (cursorEditBytes);
// - the screen filled with E's (DECALN) is filled in the default pen, which stays as it was
//   (libvterm fills it in the pen), the margins reset and the cursor home: the guard passes the
//   margins' reset and leaves the fill to its owner, which knows the pen;
// - a soft reset (DECSTR), of which libvterm does nothing, resets what xterm resets: the
//   character sets (all four ASCII, G0 shifted in), the pen, insert mode, origin mode, the
//   margins and mode 69, and the cursor saved (home, in the default pen and sets); autowrap on.
//   The cursor stays where it is: where origin mode or margins were set, their reset (which
//   homes it in libvterm) is left to the owner, which puts the cursor back.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

inline constexpr int kGuardMaxArguments = 16;
inline constexpr long kGuardMaxArgument = 65535;
inline constexpr size_t kGuardMaxString = 4096;

enum class GuardStage : uint8_t {
  text,
  escape,         // after ESC, with the intermediates held
  control,        // the parameters of a CSI, or the header of a DCS
  string,         // the body of an OSC or DCS, held
  ignoredString,  // APC, PM, SOS, or a DCS with a header it cannot hold: dropped to its end
};

// The character sets designated (the final bytes after ESC ( ) * +) and the one in GL, and
// whether text is concealed (SGR 8): what the guard follows of what is saved with the cursor.
struct GuardCharsets {
  std::array<std::string, 4> designated{"B", "B", "B", "B"};
  int shifted = 0;
  bool concealed = false;

  bool operator==(const GuardCharsets&) const = default;
};

// What is done where the cursor is, which the guard leaves to its owner, with the margins as they
// were then: where it stands in what was passed.
enum class GuardEdit : uint8_t {
  scrollLeft,       // SL: columns deleted at the left margin
  scrollRight,      // SR: columns inserted there
  toTheLeftMargin,  // after IL or DL: the cursor to the left margin
  alignmentFill,    // DECALN: the screen filled with E's in the default pen, the pen kept
  softReset,        // DECSTR where origin mode or margins were set: reset, the cursor kept
};

struct GuardCursorEdit {
  size_t at = 0;
  GuardEdit edit = GuardEdit::scrollLeft;
  int count = 1;
  bool origin = false;
  int top = 0, bottom = -1, left = 0, right = -1;  // -1: the last row or column

  bool operator==(const GuardCursorEdit&) const = default;
};

struct TerminalGuard {
  GuardStage stage = GuardStage::text;
  bool stringEscape = false;  // an ESC inside a string: ST if a "\" follows
  bool dcs = false;           // the control stage is a DCS header, not a CSI
  std::string held;           // the sequence so far, as it will be passed
  // The parameters being read: how many separators so far, whether more were cut off, the
  // digits of the current one, whether intermediates began.
  int arguments = 0;
  bool cut = false;
  std::string digits;
  long value = 0;
  int leaders = 0, intermediates = 0;
  bool broken = false;  // a byte no sequence of this kind has: dropped when it ends
  // The text: the UTF-8 character being read, and whether the last character passed is one
  // cell wide (so that libvterm can repeat it).
  uint32_t point = 0;
  int continuations = 0;
  bool repeatable = false;
  std::string character;  // a character of text begun, held until it is whole
  int needed = 0;         // the continuation bytes it still needs

  // The terminal's size, set by its owner; 0 while unknown (margins are then checked only
  // against each other).
  int rows = 0, columns = 0;
  // What the guard follows of the terminal, to mend what libvterm gets wrong of it.
  GuardCharsets charsets, savedCharsets;
  bool cursorSaved = false;       // since the start or the last full reset
  bool savedReset = false;        // what was saved since is the soft reset's: home, default pen
  bool origin = false;            // DECOM
  bool leftRightMargins = false;  // DECLRMM: CSI s sets the margins instead of saving
  int top = 0, left = 0;          // the margins' first line and column, from 0
  int bottom = -1, right = -1;    // the last line and column, from 0; -1 for the screen's
  // For each position report asked and passed, in order: what to take off libvterm's answer.
  std::deque<std::array<int, 2>> reportOffsets;
  // The scrolls of columns passed, left to the owner, in order.
  std::vector<GuardCursorEdit> cursorEdits;

  bool operator==(const TerminalGuard&) const = default;
};

// Appends to `passed` what of `bytes` libvterm may be given; the rest of a sequence that is not
// complete yet waits in the guard.
void guardTerminalOutput(TerminalGuard& guard, std::string_view bytes, std::string& passed);

// An answer libvterm sends the program, mended where it is a position report asked in origin
// mode (made relative to the margins there); true when `mended` holds the answer to send
// instead. Each position report answered must come here, in order.
bool mendTerminalAnswer(TerminalGuard& guard, std::string_view answer, std::string& mended);

// What libvterm is to be given where an edit at the cursor stood, the cursor being at `row`,
// `column` (from 0): nothing when the cursor is outside the margins (where xterm does nothing
// either); else for SL and SR the columns deleted or inserted at the left margin on the rows of
// the scroll region, and the cursor put back; after IL and DL a carriage return. For the fill
// with E's, the fill in the default pen and then `pen` (sequences that set the pen in force
// whole); for a soft reset, the reset of origin mode and the margins, the cursor put back.
std::string cursorEditBytes(const GuardCursorEdit& scroll, int row, int column,
                            std::string_view pen = {});

}  // namespace zavo
