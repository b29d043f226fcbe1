// The emulation's cells on the screen: its colours as the palette's 16, its characters as the
// PC's glyphs, its double-width and double-height lines and its blinking text, drawn through the
// display's cell operations (display/cells.h), which announce what they change. The cells the
// program never drew keep what the screen showed; on the way back from the alternate screen they
// come back from the copy taken on the way in.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/display/cells.h"
#include "console/display/vga.h"
#include "console/input/codepage437.h"
#include "console/terminal/terminal_internal.h"

namespace zavo {

namespace {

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

}  // namespace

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

HistoryCell historyCellOf(const VTermScreenCell& cell) {
  int fg = pcColour(cell.fg), bg = pcColour(cell.bg);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return {pcCharacter(cell.chars[0]), uint8_t(fg), uint8_t(bg), cell.attrs.underline != 0};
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
    if (!Terminal.blinkShown) shown = blinkHidden(shown);
  }
  // A cell of a double-width line covers two cells of the grid: its glyph twice as wide, and on
  // a double-height line the top or the bottom half of it twice as high.
  if (!line.doublewidth)
    drawCell(row, column, shown);
  else if (column < Terminal.columns / 2)
    drawWideCell(row, column, shown, CellHalf(line.doubleheight));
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
    drawCell(row, column, kept[n]);
    untouchedAt(row, column) = 1;
  }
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
}

void drawFromCopy(int row, int column) {
  putCopiedCells(Terminal.saved, row, row, column, 1);
}

void saveScreen() {
  copyScreen(Terminal.saved);
}

}  // namespace zavo
