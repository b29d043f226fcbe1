// The text grid's cell operations at their edges: what lies off the grid, off the screen or
// outside a copy is left alone (no byte written past the frame, no change announced), and what
// is done twice or put back leaves the screen as it was.
#include "console/display/cells.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// Checks the cell operations against the global Vga state in modes 12, 13 and 0, by comparing
// snapshots of the screen memory. One test runs a table of calls that must change neither the
// bytes nor the frame version. The other draws a known picture, alters it, and expects reversing,
// copying and block keeping to restore it exactly.
class CellsTest : public testing::ProgramTest {};

// Takes the pixels and the text pages whole, whatever the mode, so a stray write outside the part
// in use also shows up in a comparison.
std::vector<uint8_t> screenBytes() {
  std::vector<uint8_t> bytes(sizeof Vga.pixels + sizeof Vga.pages);
  std::memcpy(bytes.data(), Vga.pixels, sizeof Vga.pixels);
  std::memcpy(bytes.data() + sizeof Vga.pixels, Vga.pages, sizeof Vga.pages);
  return bytes;
}

TEST_F(CellsTest, WhatLiesOffTheGridOrTheScreenIsLeftAlone) {
  const CellLook look{'A', 15, 4, true};
  // Enough for the 8 by 2 block (16 bytes), but too small for the 16 by 8 one, which needs 128.
  std::array<uint8_t, 64> kept{};
  ScreenCopy copy;
  // The lambdas read Vga when called, so one table built up front follows the grid size of each
  // mode set later.
  const std::pair<const char*, std::function<void()>> kOutside[] = {
      {"a cell below the grid", [&] { drawCell(Vga.textRows, 0, look); }},
      {"a cell right of the grid", [&] { drawCell(0, Vga.textColumns, look); }},
      {"a cell above the grid", [&] { drawCell(-1, 0, look); }},
      {"a wide cell whose right half is off",
       [&] { drawWideCell(0, Vga.textColumns / 2, look, CellHalf::whole); }},
      {"reversed cells off the grid", [] { invertCells(Vga.textRows, 0, 4); }},
      {"a run of no cells", [] { invertCells(0, 0, 0); }},
      {"a block past the right edge", [] { fillBlock(Vga.width - 4, 0, 8, 2, 9); }},
      {"a block below the screen", [] { fillBlock(0, Vga.height - 1, 8, 2, 9); }},
      {"a kept block put back past the edge", [&] { putKeptBlock(Vga.width - 4, 0, 8, 2, kept); }},
      {"a kept block too small for the block", [&] { putKeptBlock(0, 0, 16, 8, kept); }},
      {"a copy from another mode",
       [&] {
         copy.mode = Vga.mode == 12 ? 13 : 12;
         putScreenCopy(copy);
         putCopiedCells(copy, 0, 0, 0, 1);
       }},
      {"cells beyond what the copy holds",
       [&] {
         // Refills the copy, which the entry before left marked with another mode; otherwise the
         // mode, not the range, could be the reason nothing is put.
         copyScreen(copy);
         putCopiedCells(copy, 0, Vga.textRows, 0, 1);
         putCopiedCells(copy, 0, 0, Vga.textColumns - 1, 2);
       }},
  };
  for (const int mode : {12, 13, 0}) {
    setScreenMode(mode);
    printText("text");
    for (const auto& [name, outside] : kOutside) {
      SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(mode));
      // Taken anew for each entry, so one failing call does not make the following ones fail too.
      const std::vector<uint8_t> before = screenBytes();
      const uint64_t version = Vga.frameVersion;
      outside();
      EXPECT_TRUE(screenBytes() == before) << "the screen changed";
      EXPECT_EQ(Vga.frameVersion, version);
    }
  }
}

TEST_F(CellsTest, ReversedTwiceKeptAndPutBackTheScreenIsAsBefore) {
  for (const int mode : {12, 13, 0}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    setScreenMode(mode);
    drawCell(1, 1, {'x', 14, 1, true});
    drawWideCell(2, 3, {'y', 3, 5, false}, CellHalf::bottom);
    const std::vector<uint8_t> drawn = screenBytes();

    invertCells(1, 0, Vga.textColumns);
    // Without this, an invertCells that did nothing would pass the check below.
    EXPECT_FALSE(screenBytes() == drawn);
    invertCells(1, 0, Vga.textColumns + 5);  // held to the row
    EXPECT_TRUE(screenBytes() == drawn);

    ScreenCopy copy;
    copyScreen(copy);
    clearScreen();
    // Only rows 1 and 2 were drawn on, so these two are enough to rebuild the cleared screen.
    putCopiedCells(copy, 1, 1, 0, Vga.textColumns);
    putCopiedCells(copy, 2, 2, 0, Vga.textColumns);
    EXPECT_TRUE(screenBytes() == drawn) << "the rows back one by one";
    clearScreen();
    putScreenCopy(copy);
    EXPECT_TRUE(screenBytes() == drawn) << "the whole screen back";

    if (mode == 0) continue;
    std::array<uint8_t, 16 * 4> kept{};
    keepBlock(4, 17, 16, 4, kept);
    fillBlock(4, 17, 16, 4, 12);
    // Pixel (10, 18) lies inside the block, which spans x 4 to 19 and y 17 to 20, so the fill is
    // known to have landed before it is undone.
    EXPECT_EQ(Vga.pixels[18 * Vga.width + 10], 12);
    putKeptBlock(4, 17, 16, 4, kept);
    EXPECT_TRUE(screenBytes() == drawn);
  }
}

}  // namespace
}  // namespace zavo
