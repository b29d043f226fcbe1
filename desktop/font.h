// The captured font: a private copy of the console's 8x16 font, read back off the screen at
// start-up, and the text drawing that places it at any pixel position.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/state.h"

namespace zavo {

void captureFont();
// Draws the text from (x, y), wrapped to `width` pixels (8 a character, rounded), with
// nothing drawn lower than `heightLimit` pixels below the first y. y comes back moved down by
// the rows the wrapping took.
void drawFontText(const std::string& text, int16_t x, int16_t& y, int16_t colour, int16_t width,
                  int16_t heightLimit);

}  // namespace zavo
