// The captured font and the text drawing that places it at any pixel.
#include "desktop/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::glyphBit;

// Codes 0 to 100 index `low` directly and codes from 101 index `high` from 1, so code 101 reads
// `high[1]`. Columns and rows count from 1 for the glyph's pixels; index 0 is a margin that the
// capture test expects to be empty.
int16_t captured(int code, int column, int row) {
  return code <= 100 ? CapturedFont.low[code][column][row]
                     : CapturedFont.high[code - 100][column][row];
}

// Mode 12 is set before the capture and again after it, so a test body starts on a freshly set
// screen with the font already in `CapturedFont`.
class FontTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    setScreenMode(12);
    captureFont();
    setScreenMode(12);
  }
};

TEST_F(FontTest, CaptureCopiesEveryGlyphTheConsoleDraws) {
  for (int code = 0; code <= 255; ++code) {
    // Codes 28-31 move the cursor when printed, so the cell still holds code 27's glyph.
    const int shown = code >= 28 && code <= 31 ? 27 : code;
    for (int column = 0; column <= 8; ++column) {
      for (int row = 0; row <= 16; ++row) {
        const bool inCell = code >= 15 && column >= 1 && row >= 1;
        // `glyphBit` counts from 0 and the captured arrays from 1, so `[1][1]` is compared with
        // bit (0, 0). Codes below 15, column 0 and row 0 must all be zero.
        const int want = inCell && glyphBit(static_cast<uint8_t>(shown), column - 1, row - 1);
        // An assertion rather than an expectation: a shifted capture would otherwise report a
        // failure for thousands of cells.
        ASSERT_EQ(captured(code, column, row), want)
            << "code " << code << " column " << column << " row " << row;
      }
    }
  }
  // Two glyphs must differ, or a font table holding one shape throughout would pass the loop
  // above.
  EXPECT_NE(std::memcmp(glyph8x16(27), glyph8x16('A'), 16), 0);
}

TEST_F(FontTest, CaptureIsInvisibleAndLeavesPaletteEntryOneBlack) {
  setScreenMode(12);
  CapturedFont = {};
  captureFont();
  // The OR of the three components is 0 only when each of them is 0.
  EXPECT_EQ(Vga.palette[1][0] | Vga.palette[1][1] | Vga.palette[1][2], 0);
  std::string printed = "Loading....\n";
  for (int code = 15; code <= 255; ++code)
    printed += std::string(1, static_cast<char>(code)) + "\n";
  printed += "Done\n";
  const std::string t = transcript();
  ASSERT_GE(t.size(), printed.size());
  // The fixture's own capture has already printed, so only the transcript's tail is compared. The
  // size check before it keeps the unsigned subtraction from wrapping.
  EXPECT_EQ(t.substr(t.size() - printed.size()), printed);
}

// One glyph expected on the screen: its code, the left of its cell and the y above its first
// row, and how many of its rows are drawn.
struct Placed {
  // With `top` 1 the 16 rows land on y 2 to 17; `left` is itself the first column, so `left` 1
  // covers x 1 to 8.
  int code, left, top, rows = 16;
};

struct TextCase {
  const char* name;
  std::string text;
  int16_t x, y, colour, width, heightLimit;
  int16_t yAfter;
  std::vector<Placed> glyphs;
};

// The screen filled with colour 1, then the glyphs in the colour's low byte (16-255 as 15).
std::vector<uint8_t> expectedScreen(const TextCase& c) {
  std::vector<uint8_t> screen(640 * 480, 1);
  const int low = c.colour & 255;
  // 512 has low byte 0 and gives 0, 260 gives 4, and 20 is capped to 15.
  const uint8_t ink = static_cast<uint8_t>(low > 15 ? 15 : low);
  for (const Placed& p : c.glyphs) {
    for (int row = 1; row <= p.rows; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int x = p.left + col, y = p.top + row;
        // Clipping comes before the index is formed: x 640 would otherwise land on the next row's
        // first pixel. A glyph at (636, 470) keeps columns 636 to 639 and rows 471 to 479.
        if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
        if (glyphBit(static_cast<uint8_t>(p.code), col, row - 1)) screen[y * 640 + x] = ink;
      }
    }
  }
  return screen;
}

TEST_F(FontTest, DrawFontTextCases) {
  // The length is given because the literal starts with a zero byte, which would end the string at
  // once.
  const std::string controls("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E", 15);
  std::vector<Placed> fullLine;
  // 1000 / 8 gives 125 characters a line. Those from n = 80 have `left` 640 or more and are
  // clipped, yet they still fill the line, so the 'y' goes to the next one, at 40 + 16 = 56.
  for (int n = 0; n < 125; ++n) fullLine.push_back({'x', n * 8, 40});
  fullLine.push_back({'y', 0, 56});
  // Characters a line are width / 8, rounded with halves to even: 1.5 and 2.5 both give 2, and 0.5
  // gives 0. With none a line, y moves down 16 before each character, so "AB" from 30 lands at 46
  // and 62. The height limit counts pixel rows from the starting y: 20 leaves 16 for the first
  // line and 4 for the second.
  const TextCase cases[] = {
      {"empty text", "", 10, 10, 15, 1000, 1000, 10, {}},
      {"menu text never wraps",
       "File",
       1,
       1,
       15,
       1000,
       1000,
       1,
       {{'F', 1, 1}, {'i', 9, 1}, {'l', 17, 1}, {'e', 25, 1}}},
      {"125 characters a line at width 1000", std::string(125, 'x') + "y", 0, 40, 15, 1000, 1000,
       56, fullLine},
      {"width 3: every character starts a new line",
       "AB",
       20,
       30,
       15,
       3,
       1000,
       62,
       {{'A', 20, 46}, {'B', 20, 62}}},
      {"width 4 rounds to none a line", "A", 20, 30, 15, 4, 1000, 46, {{'A', 20, 46}}},
      {"width 12 rounds 1.5 to 2 a line",
       "ABC",
       20,
       30,
       15,
       12,
       1000,
       46,
       {{'A', 20, 30}, {'B', 28, 30}, {'C', 20, 46}}},
      {"width 20 rounds 2.5 to 2 a line",
       "ABC",
       20,
       30,
       15,
       20,
       1000,
       46,
       {{'A', 20, 30}, {'B', 28, 30}, {'C', 20, 46}}},
      {"negative width wraps every character",
       "AB",
       20,
       30,
       15,
       -40,
       1000,
       62,
       {{'A', 20, 46}, {'B', 20, 62}}},
      {"height limit 0 draws nothing, still wraps", "ABC", 20, 30, 15, 8, 0, 62, {}},
      {"height limit -5 draws nothing", "AB", 20, 30, 15, 1000, -5, 30, {}},
      {"height limit cuts by pixel row",
       "AB",
       20,
       30,
       15,
       1000,
       9,
       30,
       {{'A', 20, 30, 9}, {'B', 28, 30, 9}}},
      {"height limit cuts the lines below it",
       "ABC",
       20,
       30,
       15,
       16,
       20,
       46,
       {{'A', 20, 30}, {'B', 28, 30}, {'C', 20, 46, 4}}},
      {"codes 0-14 draw nothing but take their columns",
       controls + "A",
       8,
       100,
       15,
       1000,
       1000,
       100,
       {{'A', 8 + 15 * 8, 100}}},
      {"colour 512 draws black", "M", 50, 50, 512, 1000, 1000, 50, {{'M', 50, 50}}},
      {"colour 20 draws white", "M", 50, 50, 20, 1000, 1000, 50, {{'M', 50, 50}}},
      {"colour 260 keeps its low byte", "M", 50, 50, 260, 1000, 1000, 50, {{'M', 50, 50}}},
      {"clipped at the right and bottom edges",
       "WW",
       636,
       470,
       15,
       1000,
       1000,
       470,
       {{'W', 636, 470}}},
      {"clipped at the left and top edges",
       "WW",
       -4,
       -8,
       15,
       1000,
       1000,
       -8,
       {{'W', -4, -8}, {'W', 4, -8}}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one screen, so each repaints it to remove the glyphs of the case before.
    fillBox(0, 0, 639, 479, 1);
    // Copies, because `drawFontText` changes y in the caller's variable and the case's own values
    // are needed afterwards for comparison.
    int16_t x = c.x, y = c.y, colour = c.colour, width = c.width, limit = c.heightLimit;
    drawFontText(c.text, x, y, colour, width, limit);
    EXPECT_EQ(y, c.yAfter);
    EXPECT_EQ((std::vector{x, colour, width, limit}),
              (std::vector{c.x, c.colour, c.width, c.heightLimit}))
        << "only y changes";
    const std::vector<uint8_t> want = expectedScreen(c);
    int wrong = 0;
    for (int i = 0; i < 640 * 480; ++i) {
      // `wrong` grows only on a differing pixel, and the first three are reported, enough to
      // locate a shift without flooding the output.
      if (Vga.pixels[i] != want[i] && wrong++ < 3) {
        ADD_FAILURE() << "(" << i % 640 << ", " << i / 640 << "): " << int(Vga.pixels[i])
                      << ", wanted " << int(want[i]);
      }
    }
  }
}

TEST_F(FontTest, TextBeforeTheCaptureIsInvisible) {
  // A zeroed font has no pixel set, so the text leaves colour 1 everywhere. This shows that the
  // shapes come from `CapturedFont` and not from the console's glyph tables.
  CapturedFont = {};
  fillBox(0, 0, 639, 479, 1);
  int16_t x = 10, y = 10, colour = 15, width = 1000, limit = 1000;
  drawFontText("Hello", x, y, colour, width, limit);
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(Vga.pixels[i], 1) << i;
}

}  // namespace
}  // namespace zavo
