// A desktop after start-up, against a colour file of known colours, for the shell's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "desktop/font.h"
#include "desktop/windows.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo::testing {

// Title bars green (10), background brown (6): neither is a colour the frame itself uses.
constexpr int kTitle = 10;
constexpr int kBackground = 6;
constexpr std::string_view kKnownColourFile = " 10 \r\n 6 \r\n";

class DesktopTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    copySample("zavo.gif");
    writeFile("zavo.dat", std::string(kKnownColourFile));
    // Past the splash picture's three seconds; the run ends at the main loop's first poll.
    useEvents("wait 4000\n");
    ASSERT_EQ(runWholeProgram(), 2);
    ASSERT_EQ(Vga.mode, 12);
  }

  // Runs the main loop on these events until they run out.
  void drive(std::string_view events) {
    useEvents(events);
    ASSERT_EQ(run([] { mainLoop(); }), 2);
  }

  static WindowRecord window(int index) { return WindowTable.windows[index]; }
};

// The colour index at (x, y) of the frame buffer, for helpers outside a test.
inline int screenPixel(int x, int y) {
  return Vga.pixels[y * Vga.width + x];
}

inline bool glyphBit(uint8_t code, int column, int row) {
  return (glyph8x16(code)[row] >> (7 - column)) & 1;
}

// Every pixel of the cells of `text` laid on one line with its glyph rows at top + 1 ...:
// set pixels in `colour`, the others in `under`. Rows from `firstRow` to `lastRow` (1-16).
inline void expectTextCells(std::string_view text, int left, int top, int colour, int under,
                            int firstRow = 1, int lastRow = 16) {
  int mismatches = 0;
  for (size_t n = 0; n < text.size(); ++n) {
    const auto code = static_cast<uint8_t>(text[n]);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int c = 0; c < 8; ++c) {
        const int x = left + static_cast<int>(n) * 8 + c, y = top + row;
        const int want = glyphBit(code, c, row - 1) ? colour : under;
        if (screenPixel(x, y) != want && mismatches++ < 5) {
          ADD_FAILURE() << "character " << n + 1 << " of \"" << text << "\" at (" << x << ", " << y
                        << "): " << screenPixel(x, y) << ", wanted " << want;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace zavo::testing
