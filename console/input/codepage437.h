// Text from the host, which speaks Unicode, as PC characters (code page 437).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zavo {

// Typed text from the host (UTF-8) as PC characters (code page 437); characters without a
// code are dropped, and so are malformed sequences.
std::string utf8ToCodePage437(std::string_view text);

// Decodes the UTF-8 character at text[i] and moves past it; gives -1 (and moves past the bad
// bytes) when it is malformed, overlong or a surrogate.
char32_t nextUtf8Point(std::string_view text, size_t& i);

// The PC code of a Unicode character (1-255), or -1 when the PC has no such character. Code 0
// is never given: the PC draws it blank, and no character maps to it.
int codePage437Of(char32_t point);
// The PC code whose glyph shows a Unicode character best: its own code, else the nearest glyph
// (the letter without its accent, the light line for a heavy or rounded one, the block nearest
// a finer block, the PC's own picture of a control code for the control's picture, ASCII for
// its full-width forms); -1 when the PC has nothing near.
int nearestCodePage437(char32_t point);
// The Unicode character of a PC code (the symbols of codes 1-31 and 127 as the PC shows them).
char32_t unicodeOfCodePage437(uint8_t code);

}  // namespace zavo
