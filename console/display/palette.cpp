// The DAC: 256 entries of three 6-bit components behind an index register and a data
// register. Writing the data register stores red, green, blue in turn; after blue the index
// moves on to the next entry, wrapping from 255 to 0, so a whole palette goes out as one run
// of writes after a single setPaletteIndex.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "console/display/vga.h"

namespace zavo {

namespace {

using Entry = std::array<uint8_t, 3>;

// The 16 colours of the EGA: bit 0 blue, bit 1 green, bit 2 red at 42, bit 3 adds 21 to all
// three. Brown (6) is the one exception: its green is halved to 21 so it reads as brown, not
// dark yellow.
Entry egaColour(int n) {
  const uint8_t low = (n & 8) ? 21 : 0;
  const uint8_t high = (n & 8) ? 63 : 42;
  Entry c{static_cast<uint8_t>((n & 4) ? high : low), static_cast<uint8_t>((n & 2) ? high : low),
          static_cast<uint8_t>((n & 1) ? high : low)};
  if (n == 6) c[1] = 21;
  return c;
}

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// a + (b - a) * k / 4, with exact halves rounded toward a (the low side), as the VGA BIOS
// table has them.
uint8_t between(int a, int b, int k) {
  const int twice = 2 * a * 4 + 2 * (b - a) * k;  // 8 times the exact value
  return static_cast<uint8_t>((twice + 3) / 8);
}

// One hue block of 24 entries: a walk round the colour circle from blue through magenta, red,
// yellow, green and cyan back towards blue, four steps between neighbours. `top` is the
// component value at full intensity, `floor` the value the other components keep (0 for pure
// colours, higher for paler ones).
void hueBlock(uint8_t (*out)[3], int top, int floor) {
  // At each corner of the circle: which components are at `top` (bit 2 red, 1 green, 0 blue).
  constexpr int kCorners[7] = {1, 5, 4, 6, 2, 3, 1};
  for (int corner = 0; corner < 6; ++corner) {
    const int from = kCorners[corner], to = kCorners[corner + 1];
    for (int k = 0; k < 4; ++k) {
      uint8_t* entry = out[corner * 4 + k];
      for (int component = 0; component < 3; ++component) {
        const int bit = 4 >> component;  // red, green, blue
        const int a = (from & bit) ? top : floor;
        const int b = (to & bit) ? top : floor;
        entry[component] = a <= b ? between(a, b, k) : between(b, a, 4 - k);
      }
    }
  }
}

}  // namespace

void setPaletteIndex(int index) {
  Vga.paletteIndex = index & 255;
  Vga.paletteComponent = 0;
}

void writePaletteComponent(int value) {
  Vga.palette[Vga.paletteIndex][Vga.paletteComponent] = static_cast<uint8_t>(value & 63);
  if (++Vga.paletteComponent == 3) {
    Vga.paletteComponent = 0;
    Vga.paletteIndex = (Vga.paletteIndex + 1) & 255;
  }
  noteWritten(0, 0);
}

namespace {

// to[i] = from[i] & 63, eight bytes a step.
void maskedCopy(uint8_t* to, const uint8_t* from, size_t count) {
  constexpr uint64_t kLow6 = 0x3f3f3f3f3f3f3f3fu;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, 8);
    word &= kLow6;
    std::memcpy(to + i, &word, 8);
  }
  for (; i < count; ++i) to[i] = static_cast<uint8_t>(from[i] & 63);
}

}  // namespace

// The same writes as one after another: the table is 768 bytes in a row, written on from the
// index's component and round to its start again, a plain masked copy a stretch.
void writePaletteComponents(std::span<const uint8_t> values) {
  constexpr size_t kTableBytes = sizeof Vga.palette;
  uint8_t* table = &Vga.palette[0][0];
  size_t at = size_t(Vga.paletteIndex) * 3 + size_t(Vga.paletteComponent);
  for (size_t done = 0; done < values.size();) {
    const size_t stretch = std::min(values.size() - done, kTableBytes - at);
    maskedCopy(table + at, values.data() + done, stretch);
    done += stretch;
    at = (at + stretch) % kTableBytes;
  }
  Vga.paletteIndex = static_cast<int>(at / 3);
  Vga.paletteComponent = static_cast<int>(at % 3);
  noteWritten(0, 0, values.size());
}

namespace {

// Every mode starts from the same table: its first 16 entries are the EGA colours that modes
// 12 and 0 show; mode 13 also uses the rest: 16 greys, then hue blocks at three intensities
// (top 63, 28, 16) and three saturations each (the other components at 0, about half, about
// five sevenths of the top), then 8 black entries.
struct StartPalette {
  uint8_t entries[256][3];
  StartPalette() {
    for (int n = 0; n < 16; ++n) {
      const Entry c = egaColour(n);
      std::copy(c.begin(), c.end(), entries[n]);
    }
    for (int n = 0; n < 16; ++n) std::fill_n(entries[16 + n], 3, kGreys[n]);
    int next = 32;
    for (const int top : {63, 28, 16}) {
      for (const int floor : {0, top / 2, top * 5 / 7}) {
        hueBlock(entries + next, top, floor);
        next += 24;
      }
    }
    for (; next < 256; ++next) std::fill_n(entries[next], 3, uint8_t{0});
  }
};

}  // namespace

// Made once: every mode set loads it, and a picture viewer sets the mode for every picture.
void loadStartPalette(int /*mode*/) {
  static const StartPalette start;
  std::memcpy(Vga.palette, start.entries, sizeof Vga.palette);
  noteWritten(0, 0);
}

}  // namespace zavo
