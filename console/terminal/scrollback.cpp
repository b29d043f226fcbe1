// The history is one block of cells, a ring of lines kHistoryColumns wide, grown as lines come
// up to its bound and never beyond it: a flood of output reuses the same memory.
//
// The view draws over the screen itself, so the live screen is copied aside while it is shown
// (its pixels, or mode 0's cells): what is on the live screen exists only there, the cells of
// the console that the terminal never drew among it.
#include "console/terminal/scrollback.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "console/display/cells.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/machine_part.h"

namespace zavo {

namespace {

struct ScrollbackState {
  int bound = kDefaultScrollbackLines;
  std::vector<HistoryCell> cells;  // lines of kHistoryColumns cells, a ring once full
  std::vector<uint8_t> widths;     // one a line
  size_t oldest = 0, count = 0;
  uint64_t pushed = 0;
  // The view: lines paged back, and the live screen kept meanwhile.
  size_t offset = 0;
  bool shown = false;
  bool drawing = false;  // the live screen is out for drawing
  uint64_t pushedBeforeDrawing = 0;
  ScreenCopy live;

  bool operator==(const ScrollbackState&) const = default;
};

MachinePart<ScrollbackState> ScrollbackPart{"scrollback", MachineLayer::terminal};
ScrollbackState& Scrollback = ScrollbackPart.value;

// ---- Reading a cell of the console's screen back

using GlyphRows = std::array<uint8_t, 16>;

struct GlyphRowsHash {
  size_t operator()(const GlyphRows& rows) const {
    size_t hash = 1469598103934665603ull;
    for (uint8_t row : rows) hash = (hash ^ row) * 1099511628211ull;
    return hash;
  }
};

using GlyphTable = std::unordered_map<GlyphRows, uint8_t, GlyphRowsHash>;

// The first code of each picture of the font (blank is the space, the full block 219).
GlyphTable glyphTable(int height) {
  GlyphTable table;
  for (int code = 255; code >= 0; --code) {
    GlyphRows rows{};
    const uint8_t* glyph = height == 8 ? glyph8x8(uint8_t(code)) : glyph8x16(uint8_t(code));
    std::copy(glyph, glyph + height, rows.begin());
    table[rows] = uint8_t(code);
  }
  GlyphRows blank{};
  table[blank] = ' ';
  return table;
}

const GlyphTable& glyphsOfHeight(int height) {
  static const GlyphTable tall = glyphTable(16), short8 = glyphTable(8);
  return height == 8 ? short8 : tall;
}

// A cell's row of 8 pixels is read as one word, each pixel a byte (the first, leftmost, in the
// low byte): a row's work is a few operations, not 8 comparisons.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kLowBits = 0x7f7f7f7f7f7f7f7full, kHighBits = 0x8080808080808080ull;

// The high bit of each byte that is not 0.
uint64_t nonzeroBytes(uint64_t eight) {
  return (((eight & kLowBits) + kLowBits) | eight) & kHighBits;
}

// The high bits of the bytes as a font row: the first pixel the leftmost bit (0x80).
uint8_t fontRow(uint64_t highBits) {
  return uint8_t(((highBits >> 7) * 0x8040201008040201ull) >> 56);
}

HistoryCell cellOfPixels(int row, int column) {
  const int height = textCellHeight();
  std::array<uint64_t, 16> pixels{};
  readCellRows(row, column, pixels);
  bool blank = true, hasBackground = false;
  for (int y = 0; y < height; ++y) {
    blank = blank && pixels[size_t(y)] == 0;
    hasBackground = hasBackground || nonzeroBytes(pixels[size_t(y)]) != kHighBits;
  }
  // A blank cell, most of a line of text, as the font's blank without looking it up.
  if (blank) return {' ', 7, 0, false};
  // The console draws its characters over colour 0; a cell of one other colour is a block.
  const int background = hasBackground ? 0 : int(pixels[0] & 0xff);
  int foreground = -1;
  GlyphRows rows{};
  for (int y = 0; y < height; ++y) {
    const uint64_t eight = pixels[size_t(y)];
    const uint64_t drawn = nonzeroBytes(eight ^ (uint64_t(background) * kEveryByte));
    if (drawn == 0) continue;
    if (foreground < 0) foreground = int(eight >> (std::countr_zero(drawn) - 7) & 0xff);
    if ((nonzeroBytes(eight ^ (uint64_t(foreground) * kEveryByte)) & drawn) != 0)
      return {'?', 7, 0, false};
    rows[size_t(y)] = fontRow(drawn);
  }
  const GlyphTable& glyphs = glyphsOfHeight(height);
  auto found = glyphs.find(rows);
  if (found == glyphs.end() && foreground >= 0) {
    // Two colours that are no character one over the other may be the other way round: black
    // over a colour, or a character whose top-left pixel is lit over a colour.
    for (int y = 0; y < height; ++y) rows[size_t(y)] = uint8_t(~rows[size_t(y)]);
    found = glyphs.find(rows);
    if (found != glyphs.end())
      return {found->second, uint8_t(background & 15), uint8_t(foreground & 15), false};
  }
  if (found == glyphs.end()) return {'?', uint8_t(foreground < 0 ? 7 : foreground & 15), 0, false};
  return {found->second, uint8_t(foreground < 0 ? 7 : foreground & 15), uint8_t(background & 15),
          false};
}

// ---- The view

void keepLive() {
  copyScreen(Scrollback.live);
}

// The mode changed meanwhile: the screen is new anyway, and nothing comes back.
void restoreLive() {
  putScreenCopy(Scrollback.live);
}

void drawLiveRow(int viewRow, int liveRow) {
  putCopiedCells(Scrollback.live, viewRow, liveRow, 0,
                 Vga.mode == 0 ? kTextPageColumns : Vga.textColumns);
}

void drawHistoryRow(int viewRow, size_t index) {
  int width = 0;
  const HistoryCell* line = historyLine(index, width);
  const HistoryCell blank{};
  for (int column = 0; column < Vga.textColumns; ++column)
    drawHistoryCell(viewRow, column, column < width ? line[column] : blank);
}

void drawView() {
  const size_t offset = std::min(Scrollback.offset, Scrollback.count);
  for (int row = 0; row < Vga.textRows; ++row) {
    const size_t line = Scrollback.count - offset + size_t(row);
    if (line < Scrollback.count)
      drawHistoryRow(row, line);
    else
      drawLiveRow(row, int(line - Scrollback.count));
  }
}

// The view moves `lines` back into the history, or forward; forward to the bottom is the live
// screen.
void moveView(size_t lines, bool back) {
  if (back) {
    if (Scrollback.count == 0) return;
    if (!Scrollback.shown) {
      keepLive();
      Scrollback.shown = true;
    }
    Scrollback.offset = std::min(Scrollback.offset + lines, Scrollback.count);
  } else {
    if (!Scrollback.shown) return;
    Scrollback.offset = Scrollback.offset > lines ? Scrollback.offset - lines : 0;
    if (Scrollback.offset == 0) {
      leaveScrollback();
      return;
    }
  }
  drawView();
}

void page(bool back) {
  moveView(size_t(std::max(Vga.textRows, 1)), back);
}

}  // namespace

void setScrollbackLines(int lines) {
  leaveScrollback();
  Scrollback = ScrollbackState{};
  Scrollback.bound = std::clamp(lines, 0, kMaxScrollbackLines);
}

int scrollbackLines() {
  return Scrollback.bound;
}

void resetScrollback() {
  Scrollback = ScrollbackState{};
}

void clearScrollback() {
  setScrollbackLines(Scrollback.bound);
}

HistoryCell* pushHistoryLine(int columns) {
  const size_t bound = size_t(Scrollback.bound);
  if (bound == 0) return nullptr;
  columns = std::clamp(columns, 0, kHistoryColumns);
  size_t slot;
  if (Scrollback.count < bound) {
    slot = Scrollback.count++;
    if (Scrollback.widths.size() < Scrollback.count) {
      // Grown by half again at a time, never past the bound.
      const size_t lines = std::min(bound, std::max<size_t>(64, Scrollback.count * 3 / 2));
      Scrollback.widths.resize(lines);
      Scrollback.cells.resize(lines * kHistoryColumns);
    }
  } else {
    slot = Scrollback.oldest;
    Scrollback.oldest = (Scrollback.oldest + 1) % bound;
  }
  ++Scrollback.pushed;
  Scrollback.widths[slot] = uint8_t(columns);
  HistoryCell* line = Scrollback.cells.data() + slot * kHistoryColumns;
  std::fill(line, line + kHistoryColumns, HistoryCell{});
  return line;
}

size_t historyLineCount() {
  return Scrollback.count;
}

const HistoryCell* historyLine(size_t index, int& columns) {
  const size_t slot = (Scrollback.oldest + index) % std::max<size_t>(Scrollback.count, 1);
  columns = Scrollback.widths[slot];
  return Scrollback.cells.data() + slot * kHistoryColumns;
}

uint64_t historyLinesPushed() {
  return Scrollback.pushed;
}

void pushScreenRow(int row) {
  HistoryCell* line = pushHistoryLine(Vga.textColumns);
  if (!line) return;
  const int width = std::min(Vga.textColumns, kHistoryColumns);
  for (int column = 0; column < width; ++column) line[column] = historyCellOfScreen(row, column);
}

HistoryCell historyCellOfScreen(int row, int column) {
  if (Vga.mode == 0) {
    const TextCell cell = Vga.pages[Vga.activePage][size_t(row) * kTextPageColumns + column];
    return {cell.character, uint8_t(cell.attribute & 15), uint8_t((cell.attribute >> 4) & 7),
            false};
  }
  return cellOfPixels(row, column);
}

void drawHistoryCell(int row, int column, const HistoryCell& cell) {
  drawCell(row, column, cell);
}

bool takeScrollbackKey(std::string_view pcKey) {
  if (pcKey == extendedKey(kShiftPageUp)) {
    page(true);
    return true;
  }
  if (pcKey == extendedKey(kShiftPageDown)) {
    page(false);
    return true;
  }
  leaveScrollback();
  return false;
}

void wheelScrollback(int steps) {
  if (steps == 0) return;
  const int64_t turned = std::min<int64_t>(std::abs(int64_t(steps)), kMaxScrollbackLines);
  const size_t lines = size_t(turned) * kWheelLines;
  moveView(lines, steps > 0);
}

bool scrollbackShown() {
  return Scrollback.shown;
}

size_t scrollbackOffset() {
  return Scrollback.shown ? Scrollback.offset : 0;
}

std::string scrollbackPosition() {
  if (!Scrollback.shown) return {};
  return "[" + std::to_string(std::min(Scrollback.offset, Scrollback.count)) + "/" +
         std::to_string(Scrollback.count) + "]";
}

void leaveScrollback() {
  if (!Scrollback.shown) return;
  if (!Scrollback.drawing) restoreLive();
  Scrollback.shown = false;
  Scrollback.drawing = false;
  Scrollback.offset = 0;
  Scrollback.live = {};
}

void showLiveForDrawing() {
  if (!Scrollback.shown || Scrollback.drawing) return;
  restoreLive();
  Scrollback.drawing = true;
  Scrollback.pushedBeforeDrawing = Scrollback.pushed;
}

void showViewAfterDrawing() {
  if (!Scrollback.shown || !Scrollback.drawing) return;
  Scrollback.drawing = false;
  // The lines pushed meanwhile are above the view, which stays where it was in the history.
  Scrollback.offset = std::min<size_t>(
      Scrollback.offset + size_t(Scrollback.pushed - Scrollback.pushedBeforeDrawing),
      Scrollback.count);
  keepLive();
  drawView();
}

}  // namespace zavo
