// Choosing text on the terminal with the mouse: words, lines, a Shift+click extending, and the
// selection following the text as it scrolls and going when the text under it changes.
#include "console/terminal/selection.h"

#include <string>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"

namespace zavo {
namespace {

class SelectionTest : public testing::TerminalScreenTest {
 protected:
  void SetUp() override {
    TerminalScreenTest::SetUp();
    setTextColour(15);
  }
  // Rows and columns from 1, as the screen's text is read.
  static void moveTo(int row, int column) { mouseMoveTo((column - 1) * 8 + 3, (row - 1) * 16 + 5); }
  static void clickAt(int row, int column) {
    moveTo(row, column);
    mouseSetButtons(1);
    mouseSetButtons(0);
  }
  static void drag(int row, int column, int toRow, int toColumn) {
    moveTo(row, column);
    mouseSetButtons(1);
    moveTo(toRow, toColumn);
    mouseSetButtons(0);
  }
  static bool reversed(int row, int column) {
    return pixel((column - 1) * 8, (row - 1) * 16) == 15;
  }
  static std::string copied() { return backend().copiedText(); }
};

TEST_F(SelectionTest, DoubleClickTakesAWordAndTripleClickTheLine) {
  openTerminal();
  terminalOutput("ls -l /usr/share/doc (here);  x\r\n  second line  \r\n");
  struct Case {
    int row, column, clicks;
    const char* copied;
  } const cases[] = {
      {1, 10, 2, "/usr/share/doc"},  // a path is one word
      {1, 2, 2, "ls"},
      {1, 4, 2, "-l"},
      {1, 22, 2, "("},  // a bracket stands alone
      {1, 30, 2, ""},   // a run of blanks: nothing but blanks to copy
      {2, 5, 3, "  second line"},
      {1, 40, 3, "ls -l /usr/share/doc (here);  x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    waitSeconds(1);  // well apart from the case before
    backend().copyText("before");
    for (int n = 0; n < c.clicks; ++n) clickAt(c.row, c.column);
    EXPECT_EQ(copied(), c.copied);
    EXPECT_TRUE(selectionActive());
  }
  // The line's selection is shown reversed over the whole row.
  EXPECT_TRUE(reversed(1, 1));
  EXPECT_TRUE(reversed(1, 80));
  EXPECT_FALSE(reversed(2, 1));

  // Clicks too far apart are single clicks, which choose nothing.
  waitSeconds(1);
  backend().copyText("before");
  clickAt(1, 10);
  waitSeconds(1);
  clickAt(1, 10);
  EXPECT_EQ(copied(), "before");
  EXPECT_FALSE(selectionActive());
  EXPECT_FALSE(reversed(1, 1));
}

TEST_F(SelectionTest, ShiftClickMovesTheNearerEnd) {
  openTerminal();
  terminalOutput("first line of text\r\nsecond line\r\nthird line\r\n");
  drag(2, 3, 2, 6);
  EXPECT_EQ(copied(), "cond");
  Mouse.shift = true;
  clickAt(3, 5);  // past the end: the end moves
  EXPECT_EQ(copied(), "cond line\nthird");
  clickAt(1, 7);  // before the start: the start moves, the end stays
  EXPECT_EQ(copied(), "line of text\nsecond line\nthird");
  clickAt(1, 9);  // inside, nearer the start
  EXPECT_EQ(copied(), "ne of text\nsecond line\nthird");
  clickAt(1, 7);
  Mouse.shift = false;
  EXPECT_TRUE(reversed(1, 7));
  EXPECT_FALSE(reversed(1, 6));
  EXPECT_TRUE(reversed(3, 5)) << "the click's cell is the end";
  EXPECT_FALSE(reversed(3, 6));
}

TEST_F(SelectionTest, TheSelectionScrollsWithTheTextAndGoesWhenItChanges) {
  setCursor(28, 1);
  openTerminal();
  terminalOutput("keep me\r\nother\r\n");
  drag(28, 1, 28, 7);
  ASSERT_EQ(copied(), "keep me");
  ASSERT_TRUE(reversed(28, 1));

  // Three lines more: the screen scrolls up three rows, the selection with it.
  terminalOutput("a\r\nb\r\nc\r\n");
  EXPECT_TRUE(reversed(25, 1));
  EXPECT_TRUE(reversed(25, 7));
  EXPECT_FALSE(reversed(28, 1));
  EXPECT_EQ(selectionText(), "keep me");

  // Output elsewhere keeps it; over it, it goes.
  terminalOutput("\x1b[1;1Helsewhere");
  EXPECT_TRUE(selectionActive());
  EXPECT_TRUE(reversed(25, 1));
  terminalOutput("\x1b[25;3HXX");
  EXPECT_FALSE(selectionActive());
  EXPECT_FALSE(reversed(25, 1));
  EXPECT_EQ(copied(), "keep me") << "what was copied stays";
}

// Scrolled off the top, even in part, the text it chose is no longer there to show.
TEST_F(SelectionTest, ASelectionScrolledOffGoes) {
  setCursor(1, 1);
  openTerminal();
  terminalOutput("top\r\nnext");
  drag(1, 1, 2, 4);
  ASSERT_EQ(copied(), "top\nnext");
  terminalOutput("\x1b[30;1H\r\n");
  EXPECT_FALSE(selectionActive());
  EXPECT_FALSE(reversed(1, 1));
}

// The wheel over a full-screen program that did not ask for the mouse is the cursor keys,
// unless that is set off; the main screen's wheel stays the history's.
TEST_F(SelectionTest, TheWheelScrollsAFullScreenProgramByItsCursorKeys) {
  struct Case {
    bool on;
    int steps;
    const char* sent;
  } const cases[] = {
      {true, 1, "\x1bOA\x1bOA\x1bOA"},
      {true, -2, "\x1bOB\x1bOB\x1bOB\x1bOB\x1bOB\x1bOB"},
      {false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    std::string sent;
    setAlternateScroll(c.on);
    openTerminal([&sent](std::string_view bytes) { sent += bytes; });
    terminalOutput("\x1b[?1049h\x1b[?1h");  // as a pager starts
    mouseWheel(c.steps);
    EXPECT_EQ(sent, c.sent);
    closeTerminal();
  }
  setAlternateScroll(true);
}

}  // namespace
}  // namespace zavo
