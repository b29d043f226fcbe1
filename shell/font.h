// The captured font: a private copy of the console's 8x16 font, read back off the screen at
// start-up, and the text drawing that places it at any pixel position.
#pragma once

#include <cstdint>
#include <string>

namespace zavo {

struct CapturedFontTables {
  int16_t low[101][9][17];   // codes 0-100 under their own number
  int16_t high[156][9][17];  // codes 101-255 under code - 100
};
extern CapturedFontTables CapturedFont;

void resetCapturedFont();
void captureFont();
void drawFontText(const std::string& text, int16_t& x, int16_t& y, int16_t& colour, int16_t& width,
                  int16_t& heightLimit);

}  // namespace zavo
