// Window hit-testing, raising and dragging, driven through the main loop as a user drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "tests/desktop/desktop_fixture.h"

namespace zavo {
namespace {

using testing::DesktopTest;

using Rect = std::array<int16_t, 5>;  // left, top, right, bottom, depth

// Turns a record into an array, which can be compared in one step and which gtest prints element
// by element when a check fails.
Rect rect(const WindowRecord& w) {
  return {w.left, w.top, w.right, w.bottom, w.depth};
}

constexpr Rect kWelcome{105, 105, 505, 305, 0};
constexpr Rect kStatus{100, 100, 500, 300, 1};

// The event script is run from the same starting layout in each case, and both windows are
// compared afterwards, so a drag that disturbs the other window fails too.
struct DragCase {
  const char* name;
  const char* events;
  Rect welcome, status;
};

using DragTest = DesktopTest;

TEST_F(DragTest, PressesAndDrags) {
  // What a title bar press does depends on its distance from the window's left edge. At 5 it
  // resizes from the corner, at 15 it shrinks to 100 x 20, at 35 it enlarges to 500 x 300, and at
  // 10, 27 or 43 it only moves. The grab offset is kept throughout: a corner held at 5, 5 and
  // taken to 90, 90 puts the top left at 85, 85. At 450 the width would be 505 - 445 = 60, below
  // 100, so the resize turns into a move at the old size.
  const DragCase cases[] = {
      {"a press on the back window's body raises it, no drag",
       "click 101 200\n",
       {105, 105, 505, 305, 1},
       {100, 100, 500, 300, 0}},
      {"a press on the front window's body", "click 300 200\n", kWelcome, kStatus},
      {"move by the title bar",
       "move 300 110\ndown left\nmove 320 130\nmove 340 150\nup left\n",
       {145, 145, 545, 345, 0},
       kStatus},
      {"a press on the back window's title raises it and drags it",
       "move 300 101\ndown left\nmove 310 111\nup left\n",
       {105, 105, 505, 305, 1},
       {110, 110, 510, 310, 0}},
      {"shrink, then move",
       "move 120 110\ndown left\nmove 130 120\nup left\n",
       {115, 115, 215, 135, 0},
       kStatus},
      {"enlarge", "move 140 110\ndown left\nup left\n", {105, 105, 605, 405, 0}, kStatus},
      {"offset 10 only moves",
       "move 115 110\ndown left\nmove 125 120\nup left\n",
       {115, 115, 515, 315, 0},
       kStatus},
      {"offset 27 only moves",
       "move 132 110\ndown left\nmove 142 120\nup left\n",
       {115, 115, 515, 315, 0},
       kStatus},
      {"offset 43 only moves",
       "move 148 110\ndown left\nmove 158 120\nup left\n",
       {115, 115, 515, 315, 0},
       kStatus},
      {"corner resize keeps the bottom right",
       "move 110 110\ndown left\nmove 90 90\nup left\nmove 90 90\n",
       {85, 85, 505, 305, 0},
       kStatus},
      {"corner resize, smaller",
       "move 110 110\ndown left\nmove 300 150\nup left\nmove 300 150\n",
       {295, 145, 505, 305, 0},
       kStatus},
      {"resize abandoned below 100 wide, the rest of the press moves",
       "move 110 110\ndown left\nmove 450 110\nmove 460 120\nup left\n",
       {455, 115, 855, 315, 0},
       kStatus},
      {"resize abandoned below 20 high",
       "move 110 110\ndown left\nmove 110 300\nup left\n",
       {105, 295, 505, 495, 0},
       kStatus},
      {"a window moves off the screen",
       "move 300 110\ndown left\nmove 0 0\nup left\n",
       {-195, -5, 205, 195, 0},
       kStatus},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the table, so both windows are put back, and the mouse state is cleared to
    // keep a button or drag from the previous case out of this one. The redraw brings the screen
    // back in line with the table.
    WindowTable.windows[0] = {105, 105, 505, 305, 0};
    WindowTable.windows[1] = {100, 100, 500, 300, 1};
    MouseState = {};
    redrawDesktop();
    drive(c.events);
    EXPECT_EQ(rect(window(0)), c.welcome);
    EXPECT_EQ(rect(window(1)), c.status);
  }
}

// The raised window takes depth 0 and those that were in front of it each move back by one: 0
// becomes 1 and 1 becomes 2. The depths stay distinct and without gaps.
TEST_F(DragTest, RaisingRenumbersTheWindowsInFront) {
  // Placed to the right of the welcome window's border, which ends at 508, so the press can only
  // meet this window.
  WindowTable.windows[2] = {520, 350, 630, 440, 2};
  WindowTable.windowCount = 3;
  redrawDesktop();
  hitTestWindows(PointerAction::press, 600, 420);
  EXPECT_EQ(window(2).depth, 0);
  EXPECT_EQ(window(0).depth, 1);
  EXPECT_EQ(window(1).depth, 2);
  EXPECT_EQ(pixel(525, 400), 0) << "redrawn with the raised window's body";
}

TEST_F(DragTest, PressOnTheFrontBodyChangesNothingOnTheScreen) {
  // A copy of the whole frame, one byte a pixel, so a change anywhere on the screen is caught.
  std::vector<uint8_t> before(Vga.pixels, Vga.pixels + 640 * 480);
  drive("click 300 200\n");
  EXPECT_EQ(std::memcmp(before.data(), Vga.pixels, before.size()), 0);
}

// A hit needs a point strictly inside the rectangle, although the edges themselves are drawn as
// part of the window. With right = 505, x = 504 hits and 505 does not.
TEST_F(DragTest, EdgesHitNoWindow) {
  const struct {
    int16_t x, y;
    bool hits;
  } points[] =
      {
          {505, 200, false}, {504, 200, true}, {300, 305, false}, {300, 304, true},
          {100, 200, false}, {101, 200, true}, {300, 100, false}, {300, 101, true},
          {105, 150, true},  // the welcome window's edge, inside the Status window
      };
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    // The open File menu serves as the detector: it is set again before each point, and it stays
    // open only if no window was hit.
    MenuState = {1, 0, 0};
    hitTestWindows(PointerAction::movement, p.x, p.y);
    EXPECT_EQ(MenuState.fileMenuOpen, p.hits ? 0 : 1) << "any event over a window closes menus";
  }
}

// The menu's state and its picture are separate. Closing clears the flag at once, but the panel's
// pixels remain until something redraws the desktop.
TEST_F(DragTest, MovementOverAWindowClosesTheMenusWithoutRedrawing) {
  drive("click 15 8\nmove 300 200\n");
  EXPECT_EQ(MenuState.fileMenuOpen, 0);
  EXPECT_EQ(pixel(10, 150), 15) << "the File panel is still drawn";
  // "Exit" finds its menu closed: the run goes on until the events run out.
  drive("click 20 127\n");
  // The click at 20, 127 lies left of both windows, so it raises nothing and the stale panel is
  // still there.
  EXPECT_EQ(pixel(10, 150), 15);
}

TEST_F(DragTest, OutlinesPileUpUntilTheRedraw) {
  // Shrink: the red outline is 100 x 20 from the first poll; each poll adds one.
  drive(
      "move 120 110\ndown left\nmove 130 120\nmove 140 130\nshot moving.png\nmove 150 "
      "140\nup left\n");
  testing::PngPicture moving = testing::readPng(dir / "moving.png");
  ASSERT_EQ(moving.width, 640);
  const uint32_t red = 0xAA0000, white = 0xFFFFFF;
  for (int dx : {0, 10}) {
    SCOPED_TRACE(dx);
    // The press was 15 right of and 5 below the corner at 105, 105. The pointer at 130, 120
    // therefore gives an outline at 115, 115, and the next poll gives one ten pixels further on.
    const int l = 115 + dx, t = 115 + dx;
    EXPECT_EQ(moving.at(l, t), red);
    EXPECT_EQ(moving.at(l + 100, t), red);
    EXPECT_EQ(moving.at(l + 100, t + 20), red);
    EXPECT_EQ(moving.at(l + 50, t + 20), red);
  }
  EXPECT_NE(moving.at(236, 145), red) << "not the outline of the next poll yet";
  EXPECT_EQ(rect(window(0)), (Rect{135, 135, 235, 155, 0}));
  // Colour 4 is the palette index of the red seen in the picture, and nothing else on this desktop
  // uses it, so a single leftover outline pixel would be counted.
  EXPECT_EQ(std::count(Vga.pixels, Vga.pixels + 640 * 480, 4), 0) << "the redraw removed them";

  // Corner resize: white outlines from the moving top left to the fixed bottom right.
  drive(
      "move 140 140\ndown left\nmove 120 130\nmove 110 120\nshot resizing.png\nup left\n"
      "move 110 120\n");
  testing::PngPicture resizing = testing::readPng(dir / "resizing.png");
  ASSERT_EQ(resizing.width, 640);
  // The corner is held at 5, 5 again, now on the window that the first drag left at 135, 135.
  // Pointer positions 120 and 110 give left sides at 115 and 105, and both are still visible
  // because outlines are not erased between polls.
  for (int x : {115, 105}) EXPECT_EQ(resizing.at(x, 150), white) << x;
  EXPECT_EQ(resizing.at(235, 140), white) << "the bottom right stays";
  EXPECT_EQ(rect(window(0)), (Rect{105, 115, 235, 155, 0}));
}

}  // namespace
}  // namespace zavo
