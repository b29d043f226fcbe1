// The text viewer: the pages it shows in text mode, its scrolling bounds and its way out.
#include <string>

#include "console/display/vga.h"
#include "console/error.h"
#include "shell/program.h"
#include "tests/support/harness.h"
#include "viewer/viewer.h"

namespace zavo {
namespace {

const std::string kSeparator(77, '-');
const std::string kHelpLine = "Use arrow keys to move" + std::string(44, ' ') + "Esc to quit";

// "line 1" to "line n", each ended by CR LF.
std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

std::string keys(const std::string& key, int times) {
  std::string events;
  for (int i = 0; i < times; ++i) events += "key " + key + "\n";
  return events;
}

// A row of a text page, without its trailing blanks.
std::string rowText(int page, int row) {
  std::string text;
  for (int c = 0; c < kTextPageColumns; ++c) {
    text += static_cast<char>(Vga.pages[page][(row - 1) * kTextPageColumns + c].character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class TextViewerTest : public testing::ProgramTest {
 protected:
  // Views T.TXT with the given keys after the name; the events run out with the last page on
  // view, before any Esc.
  void viewUntilEventsRunOut(const std::string& fileText, const std::string& keyEvents) {
    writeFile("T.TXT", fileText);
    useEvents("type t.txt\nkey enter\n" + keyEvents);
    ASSERT_EQ(run(viewTextFile), 2);
    ASSERT_EQ(Vga.mode, 0);
  }

  // The top line of the page on view, read back from row 1.
  static int topLine() {
    std::string first = rowText(0, 1);
    return first.rfind("line ", 0) == 0 ? std::stoi(first.substr(5)) : 0;
  }

  // Rows 1-23 show lines top to top + 22, a missing line as an empty row.
  static void expectPageFrom(int top, int lineCount) {
    for (int row = 1; row <= 23; ++row) {
      int n = top + row - 1;
      std::string expected = n <= lineCount ? "line " + std::to_string(n) : "";
      EXPECT_EQ(rowText(0, row), expected) << "row " << row;
    }
    EXPECT_EQ(rowText(0, 24), kSeparator);
    EXPECT_EQ(rowText(0, 25), kHelpLine);
  }
};

TEST_F(TextViewerTest, EmptyFileShowsABluePageWithSeparatorAndHelpLine) {
  viewUntilEventsRunOut("", keys("down", 3));
  expectPageFrom(1, 0);
  EXPECT_EQ(Vga.activePage, 1);
  EXPECT_EQ(Vga.visiblePage, 0);
  for (int i = 0; i < kTextPageRows * kTextPageColumns; ++i) {
    ASSERT_EQ(Vga.pages[0][i].attribute, 0x1F) << "cell " << i;  // bright white on blue
    ASSERT_EQ(Vga.pages[0][i].character, Vga.pages[1][i].character) << "cell " << i;
  }
  // As shown: a blank cell is blue, the separator's hyphen has white in it.
  Rgb blank = shownPixel(79 * 8 + 3, 8);
  EXPECT_EQ(blank.r, 0);
  EXPECT_EQ(blank.g, 0);
  EXPECT_EQ(blank.b, 170);
  bool white = false;
  for (int y = 23 * 16; y < 24 * 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      Rgb p = shownPixel(x, y);
      white = white || (p.r == 255 && p.g == 255 && p.b == 255);
    }
  }
  EXPECT_TRUE(white);
}

struct ScrollCase {
  int lines;
  std::string keyEvents;
  int top;
};

class TextViewerScrollTest : public TextViewerTest,
                             public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(TextViewerScrollTest, PageStopsAtItsBounds) {
  const ScrollCase& c = GetParam();
  viewUntilEventsRunOut(numberedLines(c.lines), c.keyEvents);
  EXPECT_EQ(topLine(), c.top);
  expectPageFrom(c.top, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TextViewerScrollTest,
    ::testing::Values(ScrollCase{22, keys("down", 3), 1},      // 22 lines never scroll
                      ScrollCase{23, keys("down", 1), 2},      // lines 2-23, row 23 blank
                      ScrollCase{23, keys("down", 4), 2},      // and no further
                      ScrollCase{100, keys("down", 120), 79},  // rows 1-22: lines 79-100
                      ScrollCase{100, keys("down", 10) + keys("up", 3), 8},
                      ScrollCase{30, keys("up", 2), 1},  // up on the first page
                      ScrollCase{30, "type PP\n", 3},    // capital P scrolls down
                      ScrollCase{30, "type pp\n", 1},    // lower-case p does not
                      ScrollCase{30, "type PPPH\n", 3},  // capital H scrolls up
                      ScrollCase{30, keys("down", 2) + "key a\nkey tab\nkey left\n", 3}));

TEST_F(TextViewerTest, LongFileIsShownToItsLastLine) {
  viewUntilEventsRunOut(numberedLines(2000), keys("down", 2100));
  EXPECT_EQ(topLine(), 1979);
  expectPageFrom(1979, 2000);
  EXPECT_EQ(rowText(0, 22), "line 2000");
}

TEST_F(TextViewerTest, FileOfExactly500LinesEndsOnABlankRow) {
  viewUntilEventsRunOut(numberedLines(500), keys("down", 520));
  expectPageFrom(479, 500);
  EXPECT_EQ(rowText(0, 23), "");
}

TEST_F(TextViewerTest, LineLongerThanTheScreenContinuesOnTheNextRow) {
  std::string longLine;
  for (int i = 0; i < 100; ++i) longLine += static_cast<char>('a' + i % 26);
  std::string file = longLine + "\r\n" + numberedLines(30).substr(8);  // lines 2-30 follow
  viewUntilEventsRunOut(file, "");
  EXPECT_EQ(rowText(0, 1), longLine.substr(0, 80));
  EXPECT_EQ(rowText(0, 2), longLine.substr(80));
  EXPECT_EQ(rowText(0, 3), "line 2");
  EXPECT_EQ(rowText(0, 23), "line 22");
  // Line 23 is pushed onto the separator's row and covers its start.
  EXPECT_EQ(rowText(0, 24), "line 23" + std::string(70, '-'));
  EXPECT_EQ(rowText(0, 25), kHelpLine);
}

TEST_F(TextViewerTest, EscLeavesToTheRedrawnDesktop) {
  writeFile("T.TXT", numberedLines(40));
  StatusText = "before";
  useEvents("key enter\nkey enter\ntype t.txt\nkey enter\nkey down\nkey esc\n");
  EXPECT_EQ(run(viewTextFile), -1);
  EXPECT_EQ(StatusText, "You Viewed a File.");
  EXPECT_EQ(Vga.mode, 12);
  // An empty answer asks again on the next row.
  EXPECT_NE(transcript().find("File To View? \nFile To View? \nFile To View? t.txt\n"),
            std::string::npos);
}

TEST_F(TextViewerTest, MissingFileRaisesFileNotFound) {
  StatusText = "before";
  useEvents("type nothere.txt\nkey enter\n");
  EXPECT_EQ(testing::errorRaisedBy([&] { run(viewTextFile); }), kFileNotFound)
      << "no error for a missing file";
  EXPECT_EQ(StatusText, "before");

  // A trailing separator asks for a folder by the file's name, which is no file to view.
  writeFile("NOTES.TXT", "notes\r\n");
  useEvents("type notes.txt\\\nkey enter\n");
  EXPECT_EQ(testing::errorRaisedBy([&] { run(viewTextFile); }), kFileNotFound)
      << "NOTES.TXT\\ was opened as NOTES.TXT";
  EXPECT_EQ(StatusText, "before");
}

}  // namespace
}  // namespace zavo
