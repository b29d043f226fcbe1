// Rows of eight pixels as one 64-bit word, shared by the drawing and the text: the first pixel
// is the word's lowest byte on a little-endian host, and bit 7 of a row mask is that pixel.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zavo {

static_assert(std::endian::native == std::endian::little);

// For each row mask, the word with bytes of 0xff where its bits are set.
inline constexpr auto kMaskBytes = [] {
  std::array<uint64_t, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    for (int b = 0; b < 8; ++b)
      if (mask & (0x80 >> b)) table[std::size_t(mask)] |= uint64_t{0xff} << (8 * b);
  }
  return table;
}();

// The word of eight pixels of colour c.
constexpr uint64_t repeatedByte(uint8_t c) {
  return 0x0101010101010101u * c;
}

// The row mask of the non-zero bytes of a word of eight pixels.
constexpr uint8_t nonZeroMask(uint64_t pixels) {
  // Each byte's top bit set where the byte is non-zero, without carries between bytes.
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  const uint64_t set = (((pixels & kLow7) + kLow7) | pixels) & ~kLow7;
  // Bit 8b of (set >> 7) moves to bit 63 - b: the multiplier's terms put each of the 64 bit
  // products at its own position, so nothing carries.
  return static_cast<uint8_t>(((set >> 7) * 0x8040201008040201u) >> 56);
}

}  // namespace zavo
