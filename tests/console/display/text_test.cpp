// Text on the VGA model: whole cells in the graphics modes, wrapping and scrolling in every
// mode, the text pages of mode 0, control characters, clearing, and the two fonts.
#include "console/display/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/display/vga.h"
#include "console/error.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::errorRaisedBy;
using testing::ProgramTest;

class TextTest : public ProgramTest {};

int cellHeight() {
  return Vga.mode == 13 ? 8 : 16;
}

// Whether the cell at (row, column) of a graphics mode holds exactly this glyph: its pixels in
// colour fg, every other pixel of the cell 0.
bool cellShows(int row, int column, uint8_t code, int fg) {
  const int height = cellHeight();
  const uint8_t* glyph = height == 16 ? glyph8x16(code) : glyph8x8(code);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int want = (glyph[y] & (0x80 >> x)) ? fg : 0;
      if (Vga.pixels[((row - 1) * height + y) * Vga.width + (column - 1) * 8 + x] != want)
        return false;
    }
  }
  return true;
}

// Whether every pixel of the cell is colour c.
bool cellIs(int row, int column, int c) {
  const int height = cellHeight();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (Vga.pixels[((row - 1) * height + y) * Vga.width + (column - 1) * 8 + x] != c)
        return false;
    }
  }
  return true;
}

// A row of a text page, without its trailing blanks.
std::string pageRow(int page, int row) {
  std::string text;
  for (int column = 0; column < kTextPageColumns; ++column)
    text += static_cast<char>(Vga.pages[page][(row - 1) * kTextPageColumns + column].character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The character in a cell of the current graphics screen, found by comparing with the font;
// -1 when the cell holds no glyph in colour fg.
int characterAt(int row, int column, int fg) {
  for (int code = 0; code < 256; ++code) {
    if (cellShows(row, column, static_cast<uint8_t>(code), fg)) return code;
  }
  return -1;
}

// ---- Cells ----------------------------------------------------------------------------------

TEST_F(TextTest, GraphicsModesDrawEachCellWhole) {
  struct Case {
    int mode, colour, drawn;
  };
  const Case cases[] = {{12, 14, 14}, {12, 20, 15}, {13, 14, 14}, {13, 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " colour " << c.colour);
    setScreenMode(c.mode);
    fillBox(0, 0, 639, 479, 9);
    setTextColour(c.colour);
    setCursor(3, 5);
    printText("A\x12");
    EXPECT_TRUE(cellShows(3, 5, 'A', c.drawn));
    EXPECT_TRUE(cellShows(3, 6, 0x12, c.drawn));
    EXPECT_TRUE(cellIs(3, 7, 9));  // the neighbours keep their pixels
    EXPECT_TRUE(cellIs(3, 4, 9));
    EXPECT_TRUE(cellIs(2, 5, 9));
    EXPECT_TRUE(cellIs(4, 5, 9));
    printText(" ");
    EXPECT_TRUE(cellIs(3, 7, 0));  // a blank is a whole cell of colour 0
  }
}

TEST_F(TextTest, TextModeCellsTakeTheColoursAsAttribute) {
  setScreenMode(0);
  setTextColour(14, 1);
  printText("A");
  setTextColour(4);  // the background stays
  printText("B");
  setTextColour(16 + 2, 3);  // 16-31 blink
  printText("C");
  EXPECT_EQ(Vga.pages[0][0].attribute, 0x1e);
  EXPECT_EQ(Vga.pages[0][1].attribute, 0x14);
  EXPECT_EQ(Vga.pages[0][2].attribute, 0xb2);
  EXPECT_EQ(pageRow(0, 1), "ABC");
}

// A run of printable characters is drawn a row's part at a time with its charges made at once;
// it must leave the screen, the cursor and the clock as printing its characters one by one
// does, wrapping and scrolling included.
TEST_F(TextTest, ARunPrintsAndChargesAsItsCharactersOneByOne) {
  struct Case {
    const char* name;
    int mode, row, column;
    std::string text;
  };
  const Case cases[] = {
      {"a word", 12, 3, 5, "Hello"},
      {"past the right edge", 12, 2, 75, "wrapping onto the next row"},
      {"past the last row", 12, 30, 70, std::string(200, 'x')},
      {"mode 13, wrap and scroll", 13, 25, 30,
       "the 40 columns of mode 13 end soon, and the last row"},
      {"text mode, whole rows", 0, 24, 1, std::string(170, 'y')},
  };
  struct After {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> page;  // the cells' bytes
    int row, column;
    double clock;
  };
  const auto print = [](const Case& c, bool oneByOne) {
    setScreenMode(c.mode);
    setCursor(c.row, c.column);
    resetPacing();
    if (oneByOne) {
      for (char ch : c.text) printText(std::string_view(&ch, 1));
    } else {
      printText(c.text);
    }
    After after{{}, {}, Vga.cursorRow, Vga.cursorColumn, clockSeconds()};
    after.pixels.assign(Vga.pixels, Vga.pixels + Vga.width * Vga.height);
    const auto* cells = reinterpret_cast<const uint8_t*>(Vga.pages[0]);
    after.page.assign(cells, cells + sizeof Vga.pages[0]);
    return after;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const After run = print(c, false);
    const After byOne = print(c, true);
    EXPECT_EQ(run.clock, byOne.clock);
    EXPECT_EQ(run.row, byOne.row);
    EXPECT_EQ(run.column, byOne.column);
    EXPECT_TRUE(run.pixels == byOne.pixels);
    EXPECT_TRUE(run.page == byOne.page);
  }
}

// ---- Wrapping and scrolling -----------------------------------------------------------------

TEST_F(TextTest, TextWrapsAtTheRightEdgeOfEachMode) {
  struct Case {
    int mode, columns;
  };
  for (const Case& c : {Case{12, 80}, Case{13, 40}, Case{0, 80}}) {
    SCOPED_TRACE(c.mode);
    setScreenMode(c.mode);
    setTextColour(15);
    printText(std::string(c.columns, 'a') + "bc");
    EXPECT_EQ(Vga.cursorRow, 2);
    EXPECT_EQ(Vga.cursorColumn, 3);
    if (c.mode == 0) {
      EXPECT_EQ(pageRow(0, 1), std::string(c.columns, 'a'));
      EXPECT_EQ(pageRow(0, 2), "bc");
    } else {
      EXPECT_EQ(characterAt(1, c.columns, 15), 'a');
      EXPECT_EQ(characterAt(2, 1, 15), 'b');
      EXPECT_EQ(characterAt(2, 2, 15), 'c');
    }

    // A line exactly as wide as the screen, then a line end, takes one row.
    setScreenMode(c.mode);
    printLine(std::string(c.columns, 'x'));
    printText("y");
    EXPECT_EQ(Vga.cursorRow, 2);
    EXPECT_EQ(Vga.cursorColumn, 2);
  }
  // Wrapping writes no line end into the transcript.
  EXPECT_EQ(transcript().substr(0, 163), std::string(80, 'a') + "bc" + std::string(80, 'x') + "\n");
}

TEST_F(TextTest, PrintingPastTheViewportScrollsOnlyTheViewport) {
  setScreenMode(12);
  fillBox(0, 0, 639, 479, 3);
  setTextColour(15);
  setTextViewport(29, 30);
  printLine("one");
  EXPECT_EQ(characterAt(29, 1, 15), 'o');
  EXPECT_EQ(Vga.cursorRow, 30);
  printText("two");
  printLine("");
  printLine("three");
  // A line end on the viewport's last row scrolls at once.
  EXPECT_EQ(characterAt(29, 1, 15), 't');
  EXPECT_EQ(characterAt(29, 2, 15), 'h');
  EXPECT_TRUE(cellIs(30, 1, 0));
  EXPECT_EQ(Vga.cursorRow, 30);
  EXPECT_EQ(Vga.cursorColumn, 1);
  EXPECT_EQ(Vga.pixels[447 * 640], 3);  // the row above the viewport is untouched
  EXPECT_EQ(Vga.pixels[0], 3);
  EXPECT_EQ(transcript(), "one\ntwo\nthree\n");
}

TEST_F(TextTest, Mode13ScrollsTheWholeScreenOf25Rows) {
  setScreenMode(13);
  setTextColour(15);
  for (int n = 0; n < 26; ++n) printLine(std::string(1, static_cast<char>('A' + n)));
  // Rows 1-24 show the lines C to Z; the 26th line end scrolled the last one up.
  EXPECT_EQ(characterAt(1, 1, 15), 'C');
  EXPECT_EQ(characterAt(24, 1, 15), 'Z');
  EXPECT_TRUE(cellIs(25, 1, 0));
}

TEST_F(TextTest, TextPagesPrintOnTheActivePageAndCopyToTheVisibleOne) {
  setScreenMode(0, 1, 0);
  setTextColour(15, 1);
  clearScreen();
  for (int n = 0; n < kTextPageRows * kTextPageColumns; ++n) {
    ASSERT_EQ(Vga.pages[1][n].attribute, 0x1f);
    ASSERT_EQ(Vga.pages[0][n].attribute, 0x07);
  }
  setCursor(24, 1);
  printText("-----");
  setCursor(1, 1);
  printLine("hello");
  printLine(std::string(85, 'w'));  // wraps onto row 3
  EXPECT_EQ(pageRow(1, 1), "hello");
  EXPECT_EQ(pageRow(1, 2), std::string(80, 'w'));
  EXPECT_EQ(pageRow(1, 3), "wwwww");
  EXPECT_EQ(pageRow(0, 1), "");
  // The visible page is what is shown: black until the copy, then blue.
  EXPECT_EQ(shownPixel(300, 200).b, 0);
  copyPage(1, 0);
  EXPECT_TRUE(std::equal(std::begin(Vga.pages[1]), std::end(Vga.pages[1]), Vga.pages[0],
                         [](const TextCell& a, const TextCell& b) {
                           return a.character == b.character && a.attribute == b.attribute;
                         }));
  EXPECT_EQ(shownPixel(300, 200).b, 0xaa);

  // Printing on the last row scrolls the page up, the separator with it.
  setCursor(25, 1);
  printLine("end");
  EXPECT_EQ(pageRow(1, 1), std::string(80, 'w'));
  EXPECT_EQ(pageRow(1, 23), "-----");
  EXPECT_EQ(pageRow(1, 24), "end");
  EXPECT_EQ(pageRow(1, 25), "");
  EXPECT_EQ(Vga.pages[1][24 * kTextPageColumns].attribute, 0x1f);

  EXPECT_EQ(errorRaisedBy([] { copyPage(1, 8); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { copyPage(-1, 0); }), kIllegalFunctionCall);
}

// ---- Control characters ---------------------------------------------------------------------

TEST_F(TextTest, ControlCharactersActAsOnAPcConsole) {
  struct Case {
    const char* what;
    std::string text;
    const char* row1;
    const char* row2;
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"carriage return", "ab\rc", "cb", "", 1, 2},
      {"line feed", "ab\nc", "ab", "c", 2, 2},
      {"tab", "a\tb", "a       b", "", 1, 10},
      {"tab from a stop", "12345678\tx", "12345678        x", "", 1, 18},
      {"backspace", "ab\bc", "ac", "", 1, 3},
      {"cursor left",
       "ab\x1d"
       "c",
       "ac", "", 1, 3},
      {"cursor right",
       "a\x1c"
       "b",
       "a b", "", 1, 4},
      {"cursor down, up",
       "\x1f\x1f\x1e"
       "b",
       "", "b", 2, 2},
      {"cursor up at the top",
       "\x1e"
       "b",
       "b", "", 1, 2},
      {"home",
       "abc\x0b"
       "d",
       "dbc", "", 1, 2},
      {"form feed",
       "abc\ndef\x0c"
       "g",
       "g", "", 1, 2},
      {"bell",
       "a\x07"
       "b",
       "ab", "", 1, 3},
      {"backspace at column 1", "\bx", "x", "", 1, 2},
      {"symbols", "\x01\x12\x7f", "\x01\x12\x7f", "", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setScreenMode(0);
    printText(c.text);
    EXPECT_EQ(pageRow(0, 1), c.row1);
    EXPECT_EQ(pageRow(0, 2), c.row2);
    EXPECT_EQ(Vga.cursorRow, c.cursorRow);
    EXPECT_EQ(Vga.cursorColumn, c.cursorColumn);
  }
}

TEST_F(TextTest, ControlMovesStayInsideTheViewport) {
  setScreenMode(12);
  setTextViewport(10, 12);
  printText("\x1e\x1e");  // up: already on the first row
  EXPECT_EQ(Vga.cursorRow, 10);
  printText("\x1f\x1f\x1f\x1f");  // down stops at the last row without scrolling
  EXPECT_EQ(Vga.cursorRow, 12);
  printText("\x0b");
  EXPECT_EQ(Vga.cursorRow, 10);
  EXPECT_EQ(Vga.cursorColumn, 1);
}

// ---- Clearing, cursor and viewport ----------------------------------------------------------

TEST_F(TextTest, ClearingTheViewportOrTheWholeScreen) {
  setScreenMode(12);
  fillBox(0, 0, 639, 479, 5);
  setTextViewport(29, 30);
  clearScreen(2);
  EXPECT_EQ(Vga.pixels[447 * 640 + 639], 5);
  EXPECT_TRUE(std::all_of(Vga.pixels + 448 * 640, Vga.pixels + 480 * 640,
                          [](uint8_t p) { return p == 0; }));
  EXPECT_EQ(Vga.cursorRow, 29);
  EXPECT_EQ(Vga.cursorColumn, 1);
  clearScreen();
  EXPECT_TRUE(
      std::all_of(std::begin(Vga.pixels), std::end(Vga.pixels), [](uint8_t p) { return p == 0; }));
  EXPECT_EQ(Vga.cursorRow, 1);
}

TEST_F(TextTest, CursorAndViewportOutsideTheGridAreRefused) {
  struct Case {
    int mode;
    std::function<void()> call;
    int error;
  };
  const Case cases[] = {
      {12, [] { setCursor(30, 80); }, 0},
      {12, [] { setCursor(31, 1); }, kIllegalFunctionCall},
      {12, [] { setCursor(0, 1); }, kIllegalFunctionCall},
      {12, [] { setCursor(1, 81); }, kIllegalFunctionCall},
      {13, [] { setCursor(25, 40); }, 0},
      {13, [] { setCursor(1, 41); }, kIllegalFunctionCall},
      {13, [] { setCursor(26, 1); }, kIllegalFunctionCall},
      {0, [] { setCursor(26, 1); }, kIllegalFunctionCall},
      {12, [] { setTextViewport(29, 30); }, 0},
      {12, [] { setTextViewport(0, 5); }, kIllegalFunctionCall},
      {12, [] { setTextViewport(6, 5); }, kIllegalFunctionCall},
      {12, [] { setTextViewport(1, 31); }, kIllegalFunctionCall},
      {0, [] { setTextViewport(1, 26); }, kIllegalFunctionCall},
      {12, [] { clearScreen(3); }, kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    setScreenMode(c.mode);
    EXPECT_EQ(errorRaisedBy(c.call), c.error);
  }
  // setCursor without a column keeps the column.
  setScreenMode(12);
  setCursor(4, 17);
  setCursor(9);
  EXPECT_EQ(Vga.cursorRow, 9);
  EXPECT_EQ(Vga.cursorColumn, 17);
}

TEST_F(TextTest, BackspaceBlanksTheCellBehindTheCursor) {
  setScreenMode(0);
  printText("abc");
  backspaceCursor();
  EXPECT_EQ(pageRow(0, 1), "ab");
  EXPECT_EQ(Vga.cursorColumn, 3);

  // From column 1 it goes back to the end of the row above.
  setScreenMode(0);
  printText(std::string(80, 'a') + "b");
  backspaceCursor();
  backspaceCursor();
  EXPECT_EQ(pageRow(0, 1), std::string(79, 'a'));
  EXPECT_EQ(Vga.cursorRow, 1);
  EXPECT_EQ(Vga.cursorColumn, 80);

  // With a wrap pending, the last cell printed goes.
  setScreenMode(0);
  printText(std::string(80, 'a'));
  backspaceCursor();
  EXPECT_EQ(pageRow(0, 1), std::string(79, 'a'));
  EXPECT_EQ(pageRow(0, 2), "");
}

// ---- Fonts ----------------------------------------------------------------------------------

// Both fonts hold the whole PC character set: codes 1-254 all have a glyph (32 is the blank,
// 255 the blank of code page 437), and no two codes look alike, so double-line box
// characters, the triangles 30 and 31 and the Greek letters each have their own shape.
TEST_F(TextTest, BothFontsCarryEveryCharacterOfThePcSet) {
  struct Font {
    const char* name;
    const uint8_t* (*glyph)(uint8_t);
    int height;
  };
  const Font fonts[] = {{"8x16", glyph8x16, 16}, {"8x8", glyph8x8, 8}};
  for (const Font& font : fonts) {
    SCOPED_TRACE(font.name);
    auto blank = [&](int code) {
      const uint8_t* g = font.glyph(static_cast<uint8_t>(code));
      return std::all_of(g, g + font.height, [](uint8_t row) { return row == 0; });
    };
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(blank(code), code == 0 || code == 32 || code == 255) << code;
    }
    for (int a = 1; a < 255; ++a) {
      for (int b = a + 1; b < 255; ++b) {
        EXPECT_FALSE(std::equal(font.glyph(static_cast<uint8_t>(a)),
                                font.glyph(static_cast<uint8_t>(a)) + font.height,
                                font.glyph(static_cast<uint8_t>(b))))
            << a << " and " << b << " are drawn alike";
      }
    }
    // 18, the up-down arrow of the window title bars: the same seen from above and below,
    // with a head at each end.
    const uint8_t* arrow = font.glyph(18);
    int first = 0, last = font.height - 1;
    while (arrow[first] == 0) ++first;
    while (arrow[last] == 0) --last;
    EXPECT_GE(last - first, font.height / 2);
    for (int i = first; i <= last; ++i) EXPECT_EQ(arrow[i], arrow[first + last - i]) << i;
    EXPECT_NE(arrow[first + 2], arrow[(first + last) / 2]);  // wider at the heads
  }
}

}  // namespace
}  // namespace zavo
