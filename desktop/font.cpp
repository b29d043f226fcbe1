// The captured font: every glyph is printed once in the screen's top-left cell and read back,
// so that desktop text can be drawn at any pixel, wrapped to a width and cut at a height.
#include "desktop/font.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/rounding.h"

namespace zavo {

namespace {

constexpr int kFirstCapturedCode = 15;
constexpr int kLastLowCode = 100;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// The value stored for (code, column, row); codes above 100 live in the high table.
int16_t& fontValue(int code, int column, int row) {
  if (code <= kLastLowCode) return CapturedFont.low[code][column][row];
  return CapturedFont.high[code - kLastLowCode][column][row];
}

}  // namespace

void captureFont() {
  // Palette entry 1 black: the text drawn in colour 1 is invisible, yet reads back non-zero.
  setTextColour(1);
  setPaletteIndex(1);
  writePaletteComponent(0);
  writePaletteComponent(0);
  writePaletteComponent(0);
  printLine("Loading....");
  for (int code = kFirstCapturedCode; code <= 255; ++code) {
    // The cell is not cleared: a code printed as a control keeps the previous glyph's pixels.
    setCursor(1, 1);
    const char character = static_cast<char>(code);
    printLine(std::string_view(&character, 1));
    // Read into a local array, which the stores into the tables cannot alias.
    uint8_t masks[kCellHeight];
    readPixelMasks(0, 0, masks);
    std::copy_n(masks, kCellHeight, CapturedFont.rowMasks[code]);
    for (int x = 0; x < kCellWidth; ++x) {
      int16_t* column = &fontValue(code, x + 1, 1);
      const uint8_t bit = static_cast<uint8_t>(0x80 >> x);
      for (int y = 0; y < kCellHeight; ++y) column[y] = (masks[y] & bit) != 0;
    }
  }
  printLine("Done");
}

void drawFontText(const std::string& text, int16_t x, int16_t& y, int16_t colour, int16_t width,
                  int16_t heightLimit) {
  const int startY = y;
  const int perLine = roundToInt(static_cast<float>(width) / 8.0f);
  int column = 0;
  for (const char ch : text) {
    ++column;
    if (column > perLine) {
      y = static_cast<int16_t>(y + kCellHeight);
      column = 1;
    }
    // A set pixel takes the caller's colour unchanged (the console keeps its low byte); colour
    // 0 itself draws nothing. Rows below the limit are skipped, but y keeps moving.
    if (colour == 0) continue;
    const uint8_t* masks = CapturedFont.rowMasks[static_cast<unsigned char>(ch)];
    const int cellLeft = x + (column - 1) * kCellWidth;
    const int rows = std::clamp(heightLimit - (y - startY), 0, kCellHeight);
    plotRowMasks(cellLeft, y + 1, std::span(masks, size_t(rows)), colour);
  }
}

}  // namespace zavo
