// Code page 437, the PC's character set, against Unicode: for typed host text and for what
// host programs print.
#pragma once

#include <cstdint>

namespace zavo {

// The PC code of a Unicode character (1-255), or -1 when the PC has no such character. Code 0
// is never given: the PC draws it blank, and no character maps to it.
int codePage437Of(char32_t point);
// The Unicode character of a PC code (the symbols of codes 1-31 and 127 as the PC shows them).
char32_t unicodeOfCodePage437(uint8_t code);

}  // namespace zavo
