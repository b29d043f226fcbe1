// The bytes on their way into the emulation, followed through the character sets and the
// sequences: the line-drawing set's blank (0x5F), which the emulation prints as '_', goes in as
// a no-break space, a line-size sequence (ESC # 3-6) is written on its own, so that the right
// half a double-width line hides is kept and comes back (terminal_cells), and the damage
// waiting to be drawn is drawn before a sequence that moves cells (movesCells).
#include <vterm.h>

#include <string_view>

#include "console/terminal/terminal_internal.h"

namespace zavo {

namespace {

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

}  // namespace

// The line-size sequences taken apart for writeLineSize.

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

}  // namespace zavo
