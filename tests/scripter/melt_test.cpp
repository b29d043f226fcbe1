// MELT on known pictures: what may change, which way the picture runs, and that the places
// follow the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/display/vga.h"
#include "console/error.h"
#include "console/pacing.h"
#include "scripter/script_run.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

constexpr int64_t kMidnight = 946684800;           // 2000-01-01 00:00:00
constexpr int64_t kAfternoon = kMidnight + 50000;  // the same day, 13:53:20

class MeltTest : public testing::ProgramTest {
 protected:
  // A fresh program in mode 13 at this clock, the picture painted by colourAt(x, y).
  template <typename Paint>
  static void startWith(int64_t clockStart, int mode, Paint colourAt) {
    resetProgramState();
    setPacing(PacingSettings{kDefaultSpeed, false, clockStart});
    resetPacing();
    setScreenMode(mode);
    for (int y = 0; y < Vga.height; ++y) {
      for (int x = 0; x < Vga.width; ++x) Vga.pixels[y * Vga.width + x] = colourAt(x, y);
    }
  }

  static std::vector<uint8_t> screen() { return {Vga.pixels, Vga.pixels + Vga.width * Vga.height}; }

  static std::vector<uint8_t> meltedRows(int64_t clockStart) {
    startWith(clockStart, 13, [](int, int y) { return static_cast<uint8_t>(y); });
    ScriptRun run;
    melt(run);
    return screen();
  }
};

TEST_F(MeltTest, ThePictureRunsDownwardInsideItsFrame) {
  const std::vector<uint8_t> after = meltedRows(kAfternoon);
  int moved = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int now = after[y * 320 + x];
      if (y == 0 || y == 199 || x == 319) {
        ASSERT_EQ(now, y) << "row 0, row 199 and column 319 never change: " << x << "," << y;
        continue;
      }
      // Each pixel now shows what stood at or above it in its own column.
      ASSERT_LE(now, y) << x << "," << y;
      moved += now < y;
    }
  }
  // 3000 moves of one pixel each, many on the same place while the clock stands on one tick.
  EXPECT_GT(moved, 2000);
}

TEST_F(MeltTest, NothingMovesSideways) {
  startWith(kAfternoon, 13, [](int x, int) { return static_cast<uint8_t>(x); });
  const std::vector<uint8_t> before = screen();
  ScriptRun run;
  melt(run);
  EXPECT_EQ(screen(), before) << "a picture of columns is the same after any downward moves";
}

TEST_F(MeltTest, TheSameClockGivesTheSameMelt) {
  const std::vector<uint8_t> first = meltedRows(kAfternoon);
  EXPECT_EQ(meltedRows(kAfternoon), first);
  EXPECT_NE(meltedRows(kMidnight + 3600), first) << "another hour, other places";
}

TEST_F(MeltTest, InTheDesktopModeOnlyTheTopLeftCornerMoves) {
  startWith(kAfternoon, 12, [](int x, int y) { return static_cast<uint8_t>((x / 7 + y) % 16); });
  const std::vector<uint8_t> before = screen();
  ScriptRun run;
  melt(run);
  const std::vector<uint8_t> after = screen();
  bool insideChanged = false;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t at = y * 640 + x;
      if (x < 319 && y > 0 && y < 199) {
        insideChanged = insideChanged || after[at] != before[at];
      } else {
        ASSERT_EQ(after[at], before[at]) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(insideChanged);
}

TEST_F(MeltTest, TakesSecondsAtTheDefaultSpeedAndOnlyOncePerRun) {
  meltedRows(kAfternoon);
  // The virtual clock counts the work done, as a real window paces it: a visible melt, not a
  // flash and not a wait of minutes.
  EXPECT_GT(clockSeconds(), 2.0);
  EXPECT_LT(clockSeconds(), 30.0);

  ScriptRun run;
  melt(run);
  ASSERT_TRUE(run.meltBuffer.has_value());
  EXPECT_EQ(run.meltBuffer->size(), 3001u);
  const int number = testing::errorRaisedBy([&] { melt(run); });
  EXPECT_EQ(number, kDuplicateDefinition);
}

}  // namespace
}  // namespace zavo
