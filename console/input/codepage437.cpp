/*
 * Translates characters between Unicode and code page 437 with fixed tables. Towards Unicode a
 * code indexes its table directly; the other way, a reverse table made from the same data and
 * sorted by code point is searched. Text goes through one character at a time: decode the UTF-8,
 * look up the code, keep it if there is one. A failed decode is itself a code point no table
 * holds, so it drops out at the lookup.
 */
#include "console/input/codepage437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace zavo {

namespace {

// The characters of code page 437 that are not ASCII: codes 1-31 (the symbols the PC shows
// for them), 127, and 128-255.
constexpr std::array<char32_t, 32> kLowSymbols = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHighCharacters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Code points sorted, each with its code, for a binary search.
using CodeOf = std::pair<char32_t, uint8_t>;
// The size must equal the entries written: 31 low symbols, code 127, 128 high characters and one
// alias make 161. A spare entry would stay {0, 0} and let code point 0 be found.
const std::array<CodeOf, 161> kCodeOf = [] {
  std::array<CodeOf, 161> table{};
  size_t n = 0;
  for (int code = 1; code < 32; ++code) table[n++] = {kLowSymbols[code], uint8_t(code)};
  table[n++] = {0x2302, 127};
  for (int code = 128; code < 256; ++code)
    table[n++] = {kHighCharacters[code - 128], uint8_t(code)};
  // Code 225 now has two entries, but unicodeOfCodePage437 answers U+00DF for it, so a beta comes
  // back as sharp s.
  table[n++] = {0x03B2, 225};  // Greek beta: typed for the sharp s the PC draws alike
  std::sort(table.begin(), table.end());
  return table;
}();

}  // namespace

// The caller keeps i below text.size(), as the lead byte is read unchecked. For C3 A9 the lead
// leaves 3 and the next byte adds 0x29: (3 << 6) | 0x29 = 0xE9.
char32_t nextUtf8Point(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t point, least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return char32_t(-1);
  }
  for (int k = 0; k < extra; ++k) {
    // A byte that does not continue the sequence is left unread: C3 41 gives -1, then the letter
    // A.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return char32_t(-1);
    point = (point << 6) | (byte(i++) & 0x3F);
  }
  // C0 AF would decode to 0x2F, below the 0x80 that two bytes must reach, so it is refused as
  // overlong.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return char32_t(-1);
  }
  return point;
}

int codePage437Of(char32_t point) {
  if (point >= 0x20 && point < 0x7F) return static_cast<int>(point);
  // Codes in the table start at 1, so {point, 0} sorts just before the entry for point.
  auto found = std::lower_bound(kCodeOf.begin(), kCodeOf.end(), CodeOf{point, 0});
  if (found != kCodeOf.end() && found->first == point) return found->second;
  return -1;
}

char32_t unicodeOfCodePage437(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return code;
  if (code < 0x20) return kLowSymbols[code];
  if (code == 0x7F) return 0x2302;
  return kHighCharacters[code - 128];
}

std::string utf8ToCodePage437(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const int code = codePage437Of(nextUtf8Point(text, i));
    if (code > 0) out += static_cast<char>(code);
  }
  return out;
}

}  // namespace zavo
