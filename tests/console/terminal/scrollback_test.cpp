// The terminal's history: what scrolled off the top paged back to, its bound, what stays out.
#include "console/terminal/scrollback.h"

#include <iterator>
#include <string>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class ScrollbackTest : public testing::TerminalScreenTest {
 protected:
  static std::string row(int r) {
    std::string t = text(r, 1, 80);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  static void key(int scanCode) { terminalKey(extendedKey(scanCode)); }

  static std::string numbers(int from, int to) {
    std::string out;
    for (int n = from; n <= to; ++n) out += std::to_string(n) + "\r\n";
    return out;
  }
};

// As after `seq 1 300` at a prompt on the last row: the 29 rows above it, the prompt and 271
// numbers scroll off, the screen shows 272 to 300 and the empty row under them.
TEST_F(ScrollbackTest, PagesBackThroughWhatScrolledOffAndComesBack) {
  setTextColour(15);
  setCursor(30, 1);
  printText("C:\\>seq 1 300");
  openTerminal();
  terminalOutput("\r\n" + numbers(1, 300));
  ASSERT_EQ(row(1), "272");
  ASSERT_EQ(historyLineCount(), 29u + 1u + 271u);

  EXPECT_EQ(scrollbackPosition(), "") << "nothing to say at the live screen";
  key(kShiftPageUp);
  EXPECT_TRUE(scrollbackShown());
  EXPECT_EQ(scrollbackPosition(), "[30/301]");
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(row(r), std::to_string(241 + r)) << "row " << r;
  for (int page = 0; page < 10; ++page) key(kShiftPageUp);
  EXPECT_EQ(scrollbackPosition(), "[301/301]") << "at the top";
  // At the top: the blank rows, then the prompt, read back from the screen it was on.
  EXPECT_EQ(row(29), "");
  EXPECT_EQ(row(30), "C:\\>seq 1 300");

  // New output while paged back draws into the live screen, and the view stays put.
  terminalOutput(numbers(301, 305));
  EXPECT_EQ(row(30), "C:\\>seq 1 300");
  key(kShiftPageDown);
  EXPECT_EQ(row(1), "1");
  // Any other key gives the live screen back, as the program left it.
  terminalKey("x");
  EXPECT_FALSE(scrollbackShown());
  EXPECT_EQ(scrollbackPosition(), "");
  EXPECT_EQ(row(1), "277");
  EXPECT_EQ(row(29), "305");

  // Paging down to the bottom is the live screen too.
  key(kShiftPageUp);
  key(kShiftPageDown);
  EXPECT_FALSE(scrollbackShown());
  EXPECT_EQ(row(29), "305");
}

TEST_F(ScrollbackTest, OutlivesTheProgramUntilCleared) {
  setCursor(30, 1);
  openTerminal();
  terminalOutput(numbers(1, 300));
  closeTerminal();
  printText("C:\\>");
  // At the prompt the line editor hands the page keys over.
  EXPECT_TRUE(takeScrollbackKey(extendedKey(kShiftPageUp)));
  EXPECT_EQ(row(30), "271");
  EXPECT_FALSE(takeScrollbackKey("d"));
  EXPECT_EQ(row(30), "C:\\>");
  clearScrollback();
  EXPECT_EQ(historyLineCount(), 0u);
  EXPECT_TRUE(takeScrollbackKey(extendedKey(kShiftPageUp)));
  EXPECT_FALSE(scrollbackShown()) << "nothing to page back to";
}

// The wheel moves the view three lines a step, back and forward, and at the bottom the live
// screen is back. A button gives the live screen back as a key does.
TEST_F(ScrollbackTest, TheWheelMovesTheViewThreeLinesAStep) {
  setCursor(30, 1);
  openTerminal();
  terminalOutput(numbers(1, 300));
  ASSERT_EQ(row(1), "272");
  mouseWheel(1);
  EXPECT_EQ(scrollbackOffset(), 3u);
  EXPECT_EQ(row(1), "269");
  EXPECT_EQ(row(3), "271");
  EXPECT_EQ(row(4), "272") << "the live screen under the history";
  mouseWheel(2);
  EXPECT_EQ(row(1), "263");
  mouseWheel(-1);
  EXPECT_EQ(row(1), "266");
  mouseWheel(-2);
  EXPECT_FALSE(scrollbackShown()) << "down to the bottom";
  EXPECT_EQ(row(1), "272");
  EXPECT_EQ(row(29), "300");

  mouseWheel(1000);
  EXPECT_EQ(scrollbackOffset(), historyLineCount()) << "no further back than the oldest";
  mouseWheel(-1);
  EXPECT_EQ(row(27), "1");
  mouseMoveTo(100, 100);
  EXPECT_TRUE(scrollbackShown()) << "a move is not a button";
  mouseSetButtons(1);
  EXPECT_FALSE(scrollbackShown());
  EXPECT_EQ(row(29), "300");
  mouseSetButtons(0);
}

// Who gets the wheel: the history, unless the program asked for mouse reports in any of the
// modes (then Shift keeps it for the history); on the alternate screen, the program that asked,
// or else the cursor keys (three a step, in the form the program set) for a pager to scroll. The
// report is the wheel up at the pointer's cell, in the form the program chose.
TEST_F(ScrollbackTest, TheWheelPagesUnlessTheProgramTakesIt) {
  struct Case {
    const char* modes;  // printed after the numbers
    bool shift;
    bool pages;
    const char* report;  // what the program was sent
  } const cases[] = {
      {"", false, true, ""},
      {"", true, true, ""},
      {"\x1b[?1000h", false, false, "\x1b[M`##"},
      {"\x1b[?1000h", true, true, ""},
      {"\x1b[?1002h", false, false, "\x1b[M`##"},
      // Every move reported: the terminal hears of the pointer at its cell first.
      {"\x1b[?1003h", false, false, "\x1b[MC##\x1b[M`##"},
      {"\x1b[?1003h", true, true, ""},
      {"\x1b[?1000h\x1b[?1006h", false, false, "\x1b[<64;3;3M"},
      {"\x1b[?1000h\x1b[?1006h", true, true, ""},
      {"\x1b[?1000h\x1b[?1000l", false, true, ""},
      {"\x1b[?1049h", false, false, "\x1b[A\x1b[A\x1b[A"},
      {"\x1b[?1049h", true, false, "\x1b[A\x1b[A\x1b[A"},
      {"\x1b[?1049h\x1b[?1h", false, false, "\x1bOA\x1bOA\x1bOA"},
      {"\x1b[?1049h\x1b[?1000h", false, false, "\x1b[M`##"},
  };
  mouseMoveTo(2 * 8 + 4, 2 * 16 + 8);  // the cell at column 3, row 3
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(n);
    const Case& c = cases[n];
    std::string sent;
    setCursor(30, 1);
    openTerminal([&sent](std::string_view bytes) { sent += bytes; });
    terminalOutput(numbers(1, 300));
    terminalOutput(c.modes);
    const std::string live = row(1);
    Mouse.shift = c.shift;
    mouseWheel(1);
    Mouse.shift = false;
    EXPECT_EQ(scrollbackShown(), c.pages);
    EXPECT_EQ(row(1) != live, c.pages);
    EXPECT_EQ(sent, c.report);
    closeTerminal();
  }
}

TEST_F(ScrollbackTest, TheBoundHoldsUnderAFloodAndKeepsTheNewest) {
  setScrollbackLines(1000);
  setCursor(30, 1);
  openTerminal();
  std::string chunk;
  for (int n = 0; n < 2000; ++n) chunk += "line " + std::to_string(n) + " of a long flood\r\n";
  for (int round = 0; round < 25; ++round) terminalOutput(chunk);
  EXPECT_EQ(historyLineCount(), 1000u);
  EXPECT_EQ(historyLinesPushed(), 50000u) << "the flood's lines, and the 29 rows above it";
  key(kShiftPageUp);
  EXPECT_EQ(row(30), "line 1970 of a long flood");
  for (int page = 0; page < 40; ++page) key(kShiftPageUp);
  EXPECT_EQ(row(1), "line 971 of a long flood") << "the oldest kept";

  setScrollbackLines(0);
  terminalOutput(chunk);
  EXPECT_EQ(historyLineCount(), 0u);
}

TEST_F(ScrollbackTest, TheAlternateScreenAddsNothing) {
  setCursor(30, 1);
  openTerminal();
  terminalOutput("before\r\n");
  const size_t before = historyLineCount();
  terminalOutput("\x1b[?1049h\x1b[H\x1b[2J" + numbers(1, 200) + "\x1b[?1049l");
  EXPECT_EQ(historyLineCount(), before);
}

// The history keeps the colours and underlining the program drew with.
TEST_F(ScrollbackTest, KeepsColoursAndUnderlining) {
  setCursor(30, 1);
  openTerminal();
  terminalOutput("\x1b[31;44mred\x1b[0m \x1b[4mund\x1b[0m\r\n" + numbers(1, 29));
  int width = 0;
  const HistoryCell* line = historyLine(historyLineCount() - 1, width);
  ASSERT_EQ(width, 80);
  EXPECT_EQ(line[0].character, 'r');
  EXPECT_EQ(line[0].foreground, 4);
  EXPECT_EQ(line[0].background, 1);
  EXPECT_TRUE(line[4].underline);
  EXPECT_FALSE(line[3].underline);
}

// A cell read back from the screen's pixels draws again as it was: every character of the font
// in modes 12 and 13, over black, over a colour and in black over one, and the full block, which
// reads back as a blank in its colour. A cell of two colours besides its background is no
// character.
TEST_F(ScrollbackTest, ACellReadBackFromThePixelsDrawsAsItWas) {
  struct Colours {
    int foreground, background;
  } const colours[] = {{7, 0}, {15, 0}, {1, 0}, {14, 4}, {2, 9}, {0, 3}};
  for (const int mode : {12, 13}) {
    SCOPED_TRACE(mode);
    setScreenMode(mode);
    const int height = mode == 13 ? 8 : 16;
    const auto cellPixels = [&](int row, int column) {
      std::string cell;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8; ++x) cell += char(pixel(column * 8 + x, row * height + y));
      return cell;
    };
    for (const Colours& c : colours) {
      for (int code = 0; code < 256; ++code) {
        drawTextCell(1, 1, uint8_t(code), c.foreground, c.background);
        const HistoryCell cell = historyCellOfScreen(0, 0);
        drawHistoryCell(1, 0, cell);
        ASSERT_EQ(cellPixels(1, 0), cellPixels(0, 0))
            << "code " << code << " in " << c.foreground << " on " << c.background << " read as "
            << int(cell.character);
      }
    }
    drawTextCell(1, 1, 219, 5, 0);
    const HistoryCell block = historyCellOfScreen(0, 0);
    EXPECT_EQ(block.character, ' ');
    EXPECT_EQ(block.background, 5);
    drawTextCell(1, 1, 'A', 7, 0);
    Vga.pixels[size_t(height / 2) * Vga.width + 3] = 12;
    EXPECT_EQ(historyCellOfScreen(0, 0).character, '?');
  }
}

}  // namespace
}  // namespace zavo
