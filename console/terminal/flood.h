// Floods of plain text, shown without the emulation parsing every line that only scrolls by.
// A chunk of printable ASCII, CR, LF, TAB and the sequences that set the pen (SGR), printed
// with autowrap on, no insert or origin mode, the whole screen scrolling and the default tab
// stops, is simple enough to lay out here:
// the lines it scrolls off the top are built directly and go to the history, and the emulation
// is given only the bytes that leave their mark on the screen. The emulation ends in the same
// state (cells, cursor, pending wrap) as if it had read everything.
//
// Whether the terminal is in that plain state is followed from the sequences passed to the
// emulation, which keeps no way to ask: a sequence that may change how text is laid out and is
// not understood here ends the plain state until a full reset (ESC c), which leaves the
// screen reversed (DECSCNM) if it was.
//
// What a pen sequence does is not worked out here: the terminal is asked (PenAfter), and gives
// each pen a number; a cell built keeps the number of its pen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavo {

struct PlainModes {
  bool insert = false, newline = false, origin = false, noWrap = false, margins = false;
  bool region = false;         // a scroll region that is not the whole screen
  bool charset = false;        // G0 is not ASCII, or a shift to another set is in force
  bool unknown = false;        // a sequence not understood here: plain only after a reset
  bool tabsMoved = false;      // tab stops set or cleared
  bool reverseScreen = false;  // the whole screen in reverse video: a cell is not its pen

  bool operator==(const PlainModes&) const = default;
};

bool plainModes(const PlainModes& modes);

// Follows the sequences in `bytes` (as the guard passes them: whole sequences) for a screen of
// `rows` rows.
void followModes(PlainModes& modes, std::string_view bytes, int rows);

// How a plain chunk is split. `lead` bytes are given to the emulation as they are: after them
// the cursor is at the start of the bottom row, every row above it older than what follows.
// Then the rows above the bottom one go to the history, and after them `lineCount` lines as
// built (`cells`: `columns` characters a line, '\0' where nothing was printed; `pens`: the
// number of each cell's pen, the one it was printed in, or for a cell left blank the one in
// force when its line scrolled in; none when every cell is in pen 0). The emulation is then given
// the pen sequences of `penSequences` (the last of them before `screenFrom`, from one that sets the
// whole pen), then the bytes from `screenFrom` on, printed from the bottom row at column
// `screenColumn`; the `unpushed` lines it scrolls off, all of them, are among those already built.
struct FloodPlan {
  size_t lead = 0;
  std::string cells;
  std::vector<uint8_t> pens;
  size_t lineCount = 0;
  std::vector<std::pair<size_t, size_t>> penSequences;  // from, to
  size_t screenFrom = 0;
  int screenColumn = 0;
  size_t unpushed = 0;

  bool operator==(const FloodPlan&) const = default;
};

// The pen after a pen sequence with these parameters, from the pen numbered `pen` (the pen in
// force when the chunk begins is 0): its number, and whether it is the same whatever the pen
// before; a number below 0 when the layout cannot follow it (then the emulation reads it all).
struct PenStep {
  int pen = -1;
  bool whole = false;

  bool operator==(const PenStep&) const = default;
};
using PenAfter = std::function<PenStep(int pen, std::string_view parameters)>;

// The end of a pen sequence (CSI with only digits, ';' and ':' for parameters, final 'm') that
// starts at `at` (an ESC), 0 when none starts there.
size_t penSequenceEnd(std::string_view bytes, size_t at);

// True when the byte is one a plain chunk may hold.
inline bool plainByte(uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t';
}

// Where the plain end of `bytes` (as the guard passes them) begins: after its last byte that is
// not plain, and after its last sequence, pen sequences apart.
size_t plainEnd(std::string_view bytes);

// The plan for `text` (plain bytes and pen sequences only) on a screen of rows x columns,
// printed from a cursor on row `cursorRow` (from 0; the lead is shorter the lower it is), the
// pen sequences followed by `penAfter` (without one, a pen sequence refuses the plan); false
// when it scrolls too few lines to be worth one (then the emulation reads it all).
bool planFlood(std::string_view text, int rows, int columns, FloodPlan& plan, int cursorRow = 0,
               const PenAfter& penAfter = {});

}  // namespace zavo
