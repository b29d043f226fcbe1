// The desktop as start-up leaves it, and the rules of the redraw.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/display/vga.h"
#include "desktop/colourfile.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "tests/desktop/desktop_fixture.h"

namespace zavo {
namespace {

using testing::DesktopTest;
using testing::expectTextCells;
using testing::kBackground;
using testing::kTitle;
using testing::ProgramTest;

// One expected pixel: a frame buffer position, the palette index wanted there, and a label that is
// used only in the failure message.
struct Spot {
  int x, y, colour;
  const char* what;
};

// Takes a half-open range, so arrays of different lengths can share it. EXPECT_EQ rather than
// ASSERT_EQ lets the loop go on after a mismatch, and one run then reports each wrong spot with
// its label and position.
void expectSpots(const Spot* first, const Spot* last) {
  for (const Spot* s = first; s != last; ++s) {
    EXPECT_EQ(testing::screenPixel(s->x, s->y), s->colour)
        << s->what << " at (" << s->x << ", " << s->y << ")";
  }
}

// Index and depth are separate things: the index is the slot in the table, the depth is the
// stacking order with 0 in front. Here they happen to agree, with the welcome window in slot 0 at
// depth 0.
TEST_F(DesktopTest, StartUpLeavesTheTwoWindowsWelcomeInFront) {
  EXPECT_EQ(WindowTable.windowCount, 2);
  const WindowRecord welcome = window(0), status = window(1);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The element type is deduced, so this compiles only while all five fields are int16_t.
  EXPECT_EQ((std::array{welcome.left, welcome.top, welcome.right, welcome.bottom, welcome.depth}),
            (std::array<int16_t, 5>{105, 105, 505, 305, 0}));
  EXPECT_EQ((std::array{status.left, status.top, status.right, status.bottom, status.depth}),
            (std::array<int16_t, 5>{100, 100, 500, 300, 1}));
  // The file is compared byte for byte, spaces and line ends included, so start-up must either
  // leave it alone or write it back in exactly this form.
  EXPECT_EQ(readFile("zavo.dat"), testing::kKnownColourFile);
}

// Horizontal lines are checked in pairs, the last pixel drawn and the first one past it, so a line
// that is one pixel too long or too short fails. The grey strip covers 0 to 636 and the white line
// below it 1 to 637, a shift of one pixel.
TEST_F(DesktopTest, MenuBarAndBottomLines) {
  const int B = kBackground;
  const Spot spots[] = {
      {0, 0, 8, "top edge of the bar"},
      {639, 0, 8, "top edge, right end"},
      {0, 8, 7, "bar, left end"},
      {639, 8, 7, "bar, right end"},
      {300, 1, 7, "bar"},
      {300, 15, 7, "bar, last row"},
      {0, 16, 8, "lower edge"},
      {639, 16, 8, "lower edge, right end"},
      {0, 17, 7, "grey strip"},
      {636, 17, 7, "grey strip ends at 636"},
      {637, 17, B, "past the strip"},
      {0, 18, 7, "the white line starts at 1"},
      {1, 18, 15, "white line"},
      {637, 18, 15, "white line ends at 637"},
      {638, 18, B, "past the white line"},
      {636, 19, 7, "grey strip"},
      {637, 19, B, "past the strip"},
      {300, 20, B, "background under the bar"},
      {0, 444, 7, "grey bottom line"},
      {636, 444, 7, "grey line ends at 636"},
      {637, 444, B, "past the grey line"},
      {0, 445, B, "white line starts at 1"},
      {1, 445, 15, "white bottom line"},
      {637, 445, 15, "white line ends at 637"},
      {638, 445, B, "past the white line"},
      {300, 443, B, "above the lines"},
      {300, 446, B, "below the lines"},
      {639, 479, B, "bottom right corner"},
  };
  expectSpots(std::begin(spots), std::end(spots));
  // Titles in black over the bar's grey; rows 16 and 17 of a cell lie on the edge and strip.
  expectTextCells("File", 1, 1, 0, 7, 1, 14);
  // Row 14 of the glyphs lands on y = 1 + 14 = 15, the last row of the bar. The eight characters
  // end at x = 50 + 64 - 1 = 113, clear of the next title.
  expectTextCells("Commands", 50, 1, 0, 7, 1, 14);
  expectTextCells("Help", 130, 1, 0, 7, 1, 14);
}

// The frame lies outside the window's rectangle and the rectangle's own edges are inclusive. On
// the left, 102, 103 and 104 are grey, white and grey, and 105 is already body. Downwards from the
// top, 18 title rows (105 to 122) come first, then a three-row band (123 to 125), then the body
// from 126.
TEST_F(DesktopTest, WelcomeWindowFrameTitleBarBandAndBody) {
  const int B = kBackground, T = kTitle;
  // Left 105, top 105, right 505, bottom 305.
  const Spot spots[] = {
      {102, 200, 7, "grey border, left"},
      {508, 200, 7, "grey border, right"},
      {300, 102, 7, "grey border, top"},
      {300, 308, 7, "grey border, bottom"},
      {509, 200, B, "outside the border"},
      {300, 309, B, "below the border"},
      {103, 200, 15, "white outline, left"},
      {507, 200, 15, "white outline, right"},
      {300, 103, 15, "white outline, top"},
      {300, 307, 15, "white outline, bottom"},
      {104, 200, 7, "border inside outline"},
      {506, 200, 7, "border inside outline"},
      {300, 104, 7, "border inside outline"},
      {300, 306, 7, "border inside outline"},
      {400, 105, T, "title bar, first row"},
      {505, 105, T, "title bar, right end"},
      {400, 122, T, "title bar, last row"},
      {300, 123, 7, "grey band"},
      {300, 124, 15, "white line in band"},
      {505, 124, 15, "white line, right end"},
      {300, 125, 7, "grey band"},
      {300, 126, 0, "body"},
      {300, 250, 0, "body"},
      {105, 305, 0, "body, bottom left"},
      {505, 305, 0, "body, bottom right"},
  };
  // The title bar is sampled at x = 400 because the title text ends before 281, so no glyph pixel
  // can be mistaken for the bar's colour.
  expectSpots(std::begin(spots), std::end(spots));
  // The title controls, then the title after six blanks, white on the title colour.
  expectTextCells("\x12\xB3-\xB3+\xB3", 105, 105, 15, T);
  // The six control cells take 6 * 8 = 48 pixels, which puts the title's first cell at x = 153.
  expectTextCells("Welcome To ZAVO!", 105 + 6 * 8, 105, 15, T);
  // The welcome text, 50 characters a line, from 22 pixels below the top.
  const std::string text =
      "This is ZAVO Version 1.4, if you have anything you would like to say to me e-mail me "
      "at: " +
      Settings.contact;
  // Fifty cells of 8 pixels fill the 400 pixels between left and right. The text is cut by count
  // and not at words: the first line ends with "you" and the second begins with the blank after
  // it. Lines are 16 pixels apart, hence 127 and 143.
  expectTextCells(text.substr(0, 50), 105, 127, 15, 0);
  expectTextCells(text.substr(50, 50), 105, 143, 15, 0);
}

// Only the strips that the welcome window leaves free can be sampled: columns 97 to 101 and rows
// 97 to 101, plus the part of the lower border to the left of x = 102. That limit is the welcome
// window's left edge less its three border pixels, 105 - 3.
TEST_F(DesktopTest, StatusWindowLiesFivePixelsUpAndLeftBehind) {
  const int B = kBackground, T = kTitle;
  // Left 100, top 100, right 500, bottom 300; the welcome window's border begins at 102.
  const Spot spots[] = {
      {96, 200, B, "outside its border"},
      {97, 200, 7, "grey border, left"},
      {98, 200, 15, "white outline, left"},
      {99, 200, 7, "border inside outline"},
      {100, 200, 0, "body, left edge"},
      {101, 200, 0, "body"},
      {102, 200, 7, "welcome border over it"},
      {300, 97, 7, "grey border, top"},
      {300, 98, 15, "white outline, top"},
      {300, 99, 7, "border inside outline"},
      {300, 100, T, "title bar"},
      {300, 101, T, "title bar"},
      {300, 102, 7, "welcome border over it"},
      {100, 118, 7, "grey band"},
      {101, 119, 15, "white line in band"},
      {100, 120, 7, "grey band"},
      {100, 300, 0, "body, bottom left"},
      {100, 301, 7, "grey border, bottom"},
      {100, 302, 15, "white outline, bottom"},
      {100, 303, 7, "grey border, bottom"},
      {100, 304, B, "below its border"},
      {103, 150, 15, "welcome outline over it"},
  };
  expectSpots(std::begin(spots), std::end(spots));
}

TEST_F(DesktopTest, StatusWindowShowsTheStatusText) {
  // Brought to the front, the Status window shows its title and the StatusText.
  StatusText = "You Viewed a File.";
  // The two depths are swapped by hand, keeping them distinct, so the test does not depend on
  // hit-testing to raise the window. Nothing changes on the screen until the redraw below, which
  // is also what paints the new StatusText.
  WindowTable.windows[0].depth = 1;
  WindowTable.windows[1].depth = 0;
  redrawDesktop();
  expectTextCells("\x12\xB3-\xB3+\xB3", 100, 100, 15, kTitle);
  expectTextCells("Status", 100 + 6 * 8, 100, 15, kTitle);
  // The text starts 22 pixels below the window's top, as in the welcome window: 100 + 22 = 122.
  expectTextCells("You Viewed a File.", 100, 122, 15, 0);
  EXPECT_EQ(pixel(300, 200), 0) << "the rest of the body is black";
}

// Works without running the program, so no window exists yet and no colours have been loaded by an
// earlier redraw. The tests can then watch the very first redraw, which DesktopTest has already
// gone past.
class RedrawTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    writeFile("zavo.dat", std::string(testing::kKnownColourFile));
    setScreenMode(12);
    captureFont();
  }
};

// A redraw fills the background with the colours it already has, and only the window drawing after
// that reads the file. The title bars therefore show the file's current colour, while the
// background lags by one redraw.
TEST_F(RedrawTest, BackgroundColourShowsFromTheSecondRedrawOn) {
  createWindow(105, 105, 400, 200, 0);
  EXPECT_EQ(pixel(600, 300), 0) << "no colour loaded before the first fill";
  EXPECT_EQ(pixel(400, 110), kTitle) << "the window drawing loaded the file first";
  createWindow(100, 100, 400, 200, 1);
  EXPECT_EQ(pixel(600, 300), kBackground);

  // Changed by hand: the title bars follow at once, the background one redraw later.
  writeFile("zavo.dat", "2\r\n3\r\n");
  redrawDesktop();
  EXPECT_EQ(pixel(400, 110), 2);
  EXPECT_EQ(pixel(600, 300), kBackground);
  redrawDesktop();
  EXPECT_EQ(pixel(600, 300), 3);
  // The file was written without blanks but is found with a blank on either side of each number:
  // the program writes back what it has read, in its own layout.
  EXPECT_EQ(readFile("zavo.dat"), " 2 \r\n 3 \r\n");
}

TEST_F(RedrawTest, DepthOrderEqualDepthsAndNegativeDepths) {
  writeFile("zavo.dat", "9\r\n1\r\n");
  // Window 1 overlaps window 0 at the same depth; window 2 has a depth of -1; window 3 lies
  // far back, past a gap in the depths, partly under window 0.
  WindowTable.windows[0] = {100, 100, 300, 300, 0};
  WindowTable.windows[1] = {200, 200, 400, 400, 0};
  WindowTable.windows[2] = {450, 50, 600, 150, -1};
  WindowTable.windows[3] = {20, 250, 150, 420, 5};
  WindowTable.windowCount = 4;
  redrawDesktop();
  // The second redraw is needed for the background: the first one fills it before the new file is
  // read, so colour 1 shows only now.
  redrawDesktop();
  // Window 1 starts at y = 200, so its band covers 218 to 220 with the white line at 219. Window 0
  // alone would show its black body here.
  EXPECT_EQ(pixel(250, 219), 15) << "window 1's band over window 0's body: higher index in front";
  EXPECT_EQ(pixel(500, 100), 1) << "a negative depth is never drawn";
  EXPECT_EQ(pixel(50, 260), 9) << "the deep window is drawn";
  // Window 3's title bar runs across this point as well, so 9 here would mean that the deeper
  // window was drawn last.
  EXPECT_EQ(pixel(120, 260), 0) << "under window 0";
}

}  // namespace
}  // namespace zavo
