// The mouse driver's show counter and the pointer state that backends feed.
#include "console/input/mouse.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

class MouseTest : public ProgramTest {};

// As with the PC driver: a reset hides the pointer; a show undoes one hide and never more, so
// extra shows do not make the next hide ineffective.
TEST_F(MouseTest, ShowCounterCountsHidesAndCapsShows) {
  mouseReset();
  EXPECT_FALSE(mousePointerShown());
  mouseShow();
  EXPECT_TRUE(mousePointerShown());
  mouseShow();
  mouseShow();
  mouseHide();
  EXPECT_FALSE(mousePointerShown());  // one hide is enough after any number of shows
  mouseHide();
  mouseHide();
  mouseShow();
  mouseShow();
  EXPECT_FALSE(mousePointerShown());  // three hides need three shows
  mouseShow();
  EXPECT_TRUE(mousePointerShown());
  mouseReset();
  EXPECT_FALSE(mousePointerShown());
}

TEST_F(MouseTest, ResetCentresThePointerAndReadsGiveButtonsAndPosition) {
  useEvents("key a\nkey b\n");  // each read is a poll; keys leave the pointer alone
  mouseMoveTo(10, 20);
  mouseReset();
  MouseReading reading = mouseRead();
  EXPECT_EQ(reading.x, 320);
  EXPECT_EQ(reading.y, 240);

  mouseMoveTo(700, -5);
  mouseSetButtons(2 | 4);
  reading = mouseRead();
  EXPECT_EQ(reading.x, 639);
  EXPECT_EQ(reading.y, 0);
  EXPECT_EQ(reading.buttons, 2);  // only bits 0 (left) and 1 (right)
}

TEST_F(MouseTest, EventsMoveThePointerAndPressTheButtons) {
  useEvents("move 100 200\ndown left\ndown right\nup left\n");
  const MouseReading moved = mouseRead();
  EXPECT_EQ(moved.x, 100);
  EXPECT_EQ(moved.y, 200);
  EXPECT_EQ(mouseRead().buttons, 1);
  EXPECT_EQ(mouseRead().buttons, 3);
  EXPECT_EQ(mouseRead().buttons, 2);
}

}  // namespace
}  // namespace zavo
