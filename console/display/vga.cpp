// The VGA model's state, the mode switch and the shown picture.
#include "console/display/vga.h"

#include <algorithm>

#include "console/display/text.h"
#include "console/error.h"
#include "console/pacing.h"

namespace zavo {

MachinePart<VgaState> VgaPart{"display", MachineLayer::display, resetVga};

namespace {

constexpr uint8_t kBlankAttribute = 0x07;  // light grey on black

void blankPage(TextCell* page, uint8_t attribute) {
  std::fill_n(page, kTextPageRows * kTextPageColumns, TextCell{' ', attribute});
}

void checkPage(int page) {
  if (page < 0 || page >= kTextPages) raiseError(kIllegalFunctionCall);
}

}  // namespace

void resetVga() {
  Vga = {};
  // Every pixel is 0 already; the pages hold nothing yet, and blank is what a mode set leaves.
  for (auto& page : Vga.pages) blankPage(page, kBlankAttribute);
  Vga.blank = true;
  Vga.pagesBlank = true;
  setScreenMode(12);
}

void setScreenMode(int mode, int activePage, int visiblePage) {
  if (mode != 0 && mode != 12 && mode != 13) raiseError(kIllegalFunctionCall);
  checkPage(activePage);
  checkPage(visiblePage);
  if (mode != 0) activePage = visiblePage = 0;  // the graphics modes have one page

  Vga.mode = mode;
  switch (mode) {
    case 12:
      Vga.width = 640, Vga.height = 480, Vga.textRows = 30, Vga.textColumns = 80;
      break;
    case 13:
      Vga.width = 320, Vga.height = 200, Vga.textRows = 25, Vga.textColumns = 40;
      break;
    default:
      Vga.width = 640, Vga.height = 400;
      Vga.textRows = kTextPageRows, Vga.textColumns = kTextPageColumns;
      break;
  }
  // A mode set clears video memory, every text page included; start-up sets modes one after
  // another with nothing drawn between, which leaves nothing to clear. Of the pixels it clears
  // only those that may have been written since the last clear: a picture shown again and again
  // in mode 13 then clears the rows it drew, not the whole 640x480.
  const bool drawnSince = !Vga.blank || Vga.frameVersion != Vga.blankFrame;
  if (drawnSince) {
    clearPixels(0, kPixelBytes);
    if (!Vga.pagesBlank)
      for (auto& page : Vga.pages) blankPage(page, kBlankAttribute);
  }
  Vga.pagesBlank = mode != 0;
  Vga.activePage = activePage;
  Vga.visiblePage = visiblePage;

  Vga.foreground = 7;
  Vga.background = 0;
  Vga.viewportFirst = 1;
  Vga.viewportLast = Vga.textRows;
  Vga.cursorRow = 1;
  Vga.cursorColumn = 1;
  loadStartPalette(mode);
  ++Vga.frameVersion;
  Vga.blank = true;
  Vga.blankFrame = Vga.frameVersion;
  Vga.writtenBegin = kPixelBytes;
  Vga.writtenEnd = 0;
  Vga.writtenFrame = Vga.frameVersion;
  charge(cost::kCall + static_cast<int64_t>(sizeof Vga.pixels) / cost::kFillPixels);
}

void clearPixels(size_t begin, size_t end) {
  if (Vga.writtenFrame != Vga.frameVersion) {
    std::fill(Vga.pixels + begin, Vga.pixels + end, uint8_t{0});
  } else {
    const size_t from = std::max(begin, Vga.writtenBegin), to = std::min(end, Vga.writtenEnd);
    if (from < to) std::fill(Vga.pixels + from, Vga.pixels + to, uint8_t{0});
    // What is left may be written: the range loses an end the clear covered.
    if (begin <= Vga.writtenBegin && end >= Vga.writtenEnd) {
      Vga.writtenBegin = kPixelBytes, Vga.writtenEnd = 0;
    } else if (begin <= Vga.writtenBegin && end > Vga.writtenBegin) {
      Vga.writtenBegin = end;
    } else if (end >= Vga.writtenEnd && begin < Vga.writtenEnd) {
      Vga.writtenEnd = begin;
    }
  }
  noteWritten(0, 0);
}

void writeVideoByte(int32_t offset, int value) {
  charge(cost::kCall + cost::kPixel);
  if (Vga.mode != 13 || offset < 0 || offset >= 320 * 200) return;
  noteWritten(size_t(offset), size_t(offset) + 1);
  Vga.pixels[offset] = static_cast<uint8_t>(value & 255);
}

void copyPage(int from, int to) {
  checkPage(from);
  checkPage(to);
  std::copy(std::begin(Vga.pages[from]), std::end(Vga.pages[from]), Vga.pages[to]);
  noteWritten(0, 0);
  charge(cost::kCall + kTextPageRows * kTextPageColumns / cost::kFillPixels);
}

// ---- The picture as shown -------------------------------------------------------------------

namespace {

Rgb shownColour(const uint8_t* entry) {
  auto widen = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
  return {widen(entry[0]), widen(entry[1]), widen(entry[2])};
}

// The 8x16 cell as the text mode shows it: the low nibble of the attribute colours the glyph,
// bits 4-6 the rest. Bit 7 asks for blinking, which a still picture leaves out.
template <typename Pixel>
void renderCell(const TextCell& cell, const Pixel* lookup, Pixel* out, ptrdiff_t stride) {
  const Pixel fg = lookup[cell.attribute & 15];
  const Pixel bg = lookup[(cell.attribute >> 4) & 7];
  const uint8_t* glyph = glyph8x16(cell.character);
  for (int y = 0; y < 16; ++y, out += stride) {
    const uint8_t bits = glyph[y];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

// The shown picture through the palette's colours as `Pixel`s, each row `stride` pixels after
// the one before.
template <typename Pixel>
void renderShown(const Pixel (&lookup)[256], Pixel* out, ptrdiff_t stride) {
  if (Vga.mode != 0) {
    for (int y = 0; y < Vga.height; ++y) {
      const uint8_t* from = &Vga.pixels[static_cast<size_t>(y) * Vga.width];
      Pixel* row = out + y * stride;
      for (int x = 0; x < Vga.width; ++x) row[x] = lookup[from[x]];
    }
    return;
  }
  const TextCell* page = Vga.pages[Vga.visiblePage];
  for (int row = 0; row < kTextPageRows; ++row) {
    for (int column = 0; column < kTextPageColumns; ++column) {
      renderCell(page[row * kTextPageColumns + column], lookup,
                 out + (row * 16) * stride + column * 8, stride);
    }
  }
}

}  // namespace

Rgb shownPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= Vga.width || y >= Vga.height) return {0, 0, 0};
  if (Vga.mode != 0) return shownColour(Vga.palette[Vga.pixels[y * Vga.width + x]]);
  const TextCell& cell = Vga.pages[Vga.visiblePage][(y / 16) * kTextPageColumns + x / 8];
  const bool set = glyph8x16(cell.character)[y % 16] & (0x80 >> (x % 8));
  return shownColour(Vga.palette[set ? (cell.attribute & 15) : ((cell.attribute >> 4) & 7)]);
}

void renderShownPicture(std::span<Rgb> out) {
  if (out.size() < static_cast<size_t>(Vga.width) * Vga.height) return;
  Rgb lookup[256];
  for (int n = 0; n < 256; ++n) lookup[n] = shownColour(Vga.palette[n]);
  renderShown(lookup, out.data(), Vga.width);
}

void renderShownPicture32(uint8_t* out, ptrdiff_t pitch) {
  uint32_t lookup[256];
  for (int n = 0; n < 256; ++n) {
    const Rgb c = shownColour(Vga.palette[n]);
    lookup[n] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  renderShown(lookup, reinterpret_cast<uint32_t*>(out), pitch / 4);
}

}  // namespace zavo
