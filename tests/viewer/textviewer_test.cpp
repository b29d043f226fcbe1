// The text viewer: the pages it shows in text mode, its scrolling bounds and its way out.
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "desktop/state.h"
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

// The page's text is chosen with the mouse, shown reversed on the page on view (the viewer
// draws behind it); a key redraws the page without it. 25 rows share the driver's 480 pixels:
// row 4 is from y 57.6 to 76.8, row 6 from 96 to 115.2.
TEST_F(TextViewerTest, ThePagesTextIsSelectedWithTheMouse) {
  viewUntilEventsRunOut(numberedLines(40),
                        "move 4 60\ndown left\nmove 60 75\nup left\nshot dragged.png\n"
                        "wait 1000\nclick 4 100\nclick 4 100\nshot word.png\n");
  EXPECT_EQ(backend().copiedText(), "line") << "the double click's word, on row 6";
  const testing::PngPicture dragged = testing::readPng(dir / "dragged.png");
  const testing::PngPicture word = testing::readPng(dir / "word.png");
  // White on blue reversed: its colours inverted, dark grey on brown. The top line of a cell is
  // paper in every letter of the font.
  EXPECT_EQ(dragged.at(2, 3 * 16), 0xAA5500u) << "row 4 reversed";
  EXPECT_EQ(dragged.at(7 * 8 + 2, 3 * 16), 0xAA5500u) << "to the drag's end";
  EXPECT_EQ(dragged.at(8 * 8 + 2, 3 * 16), 0x0000AAu) << "past the drag's end";
  EXPECT_EQ(word.at(2, 3 * 16), 0x0000AAu) << "the drag's selection went";
  EXPECT_EQ(word.at(3 * 8 + 2, 5 * 16), 0xAA5500u) << "the word's is shown";
  EXPECT_EQ(word.at(4 * 8 + 2, 5 * 16), 0x0000AAu) << "the blank after the word is not in it";
}

TEST_F(TextViewerTest, AKeyTakesTheSelectionAway) {
  viewUntilEventsRunOut(numberedLines(40), "move 4 60\ndown left\nmove 60 75\nup left\nkey down\n");
  EXPECT_EQ(backend().copiedText(), "line 4");
  EXPECT_EQ(topLine(), 2);
  for (size_t cell = 0; cell < 23 * kTextPageColumns; ++cell)
    ASSERT_EQ(Vga.pages[0][cell].attribute, Vga.pages[1][cell].attribute) << cell;
}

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

// The lines are found from a start kept for every 64th line: pages that begin on, just before
// and just after those lines, and the last page of files that end near one.
INSTANTIATE_TEST_SUITE_P(LineStarts, TextViewerScrollTest,
                         ::testing::Values(ScrollCase{200, keys("down", 62), 63},
                                           ScrollCase{200, keys("down", 63), 64},
                                           ScrollCase{200, keys("down", 64), 65},
                                           ScrollCase{200, keys("down", 128), 129},
                                           ScrollCase{200, keys("down", 250), 179},
                                           ScrollCase{200, keys("down", 250) + keys("up", 51), 128},
                                           ScrollCase{64, keys("down", 50), 43},
                                           ScrollCase{65, keys("down", 50), 44},
                                           ScrollCase{86, keys("down", 70), 65}));

// However its lines end (CR LF, LF, a lone CR, none after the last line, a Ctrl-Z), a file shows
// the lines that reading it line by line gives.
TEST_F(TextViewerTest, LinesEndAsTheFileEndsThem) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"no line end after the last line", "line 1\r\nline 2", {"line 1", "line 2"}},
      {"LF, lone CR and CR LF", "a\nb\rc\r\nd\n", {"a", "b", "c", "d"}},
      {"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"Ctrl-Z ends the text", "a\r\nb\x1A\r\nnot shown\r\n", {"a", "b"}},
      {"one empty line", "\r\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetProgramState();
    viewUntilEventsRunOut(c.file, keys("down", 2));
    for (int row = 1; row <= 23; ++row) {
      const size_t n = static_cast<size_t>(row - 1);
      EXPECT_EQ(rowText(0, row), n < c.rows.size() ? c.rows[n] : "") << "row " << row;
    }
    EXPECT_EQ(rowText(0, 24), kSeparator);
  }
}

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

// A line far longer than the screen (and than a piece of the file read at once) is printed
// whole: it runs over the rows, the page scrolls, and the lines after it follow it up the
// screen, the last of them ending above an empty bottom row.
TEST_F(TextViewerTest, VeryLongLineScrollsThePageAndTheLinesFollowIt) {
  std::string longLine;
  for (int i = 0; i < 100001; ++i) longLine += static_cast<char>('a' + i % 26);
  viewUntilEventsRunOut(longLine + "\r\n" + numberedLines(40).substr(8), "");
  EXPECT_EQ(rowText(0, 1), longLine.substr(99920, 80));
  EXPECT_EQ(rowText(0, 2), longLine.substr(100000));
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(rowText(0, row), "line " + std::to_string(row - 1));
  EXPECT_EQ(rowText(0, 25), "");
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
