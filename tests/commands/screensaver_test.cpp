// The screen saver: how many points it plots, the key that ends it, and its pace.
#include <cmath>
#include <cstdint>

#include "commands/commands.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/pacing.h"
#include "console/services.h"
#include "desktop/state.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// The generator's state can be read back from its last result (state / 2^24, exact in a float).
uint32_t generatorState() {
  float r = randomNumber();
  return static_cast<uint32_t>(r * 16777216.0f);
}

uint32_t step(uint32_t state) {
  return (state * 16598013u + 12820163u) & 0xFFFFFFu;
}

// How many numbers were drawn between a state and a later one (`later` is the state after one
// more draw, taken by generatorState).
int drawsBetween(uint32_t from, uint32_t later) {
  int draws = 0;
  for (uint32_t s = step(from); s != later; s = step(s)) ++draws;
  return draws;
}

class ScreenSaverTest : public testing::ProgramTest {};

TEST_F(ScreenSaverTest, KeyWaitingAtTheStartGivesExactlyOnePoint) {
  for (const char* key : {"key x\n", "key up\n"}) {
    uint32_t before = generatorState();
    StatusText = "before";
    useEvents(key);
    EXPECT_EQ(run(runScreenSaver), -1) << key;
    EXPECT_EQ(drawsBetween(before, generatorState()), 3) << key;  // x, y, colour of one point
    // The key is taken, both characters of an arrow too.
    EXPECT_FALSE(keyWaiting()) << key;
    EXPECT_EQ(StatusText, "You Ran the screensaver");
  }
}

TEST_F(ScreenSaverTest, PointsAppearAtAHumanPaceAtTheDefaultSpeed) {
  copySample("zavo.dat");
  uint32_t before = generatorState();
  useEvents("wait 2000\nkey esc\n");
  double start = clockSeconds();
  EXPECT_EQ(run(runScreenSaver), -1);
  double seconds = clockSeconds() - start;
  int points = drawsBetween(before, generatorState()) / 3;

  // Replay the generator to count the points that landed on the screen.
  uint32_t s = before;
  int shown = 0;
  for (int i = 0; i < points; ++i) {
    s = step(s);
    float x = std::floor(static_cast<float>(s) / 16777216.0f * 6400) + 1;
    s = step(s);
    float y = std::floor(static_cast<float>(s) / 16777216.0f * 6400) + 1;
    s = step(s);
    if (x <= 639 && y <= 479) ++shown;
  }
  ASSERT_GE(seconds, 2.0);
  double perSecond = shown / seconds;
  RecordProperty("points_on_screen_per_second", std::to_string(perSecond));
  EXPECT_GT(perSecond, 50) << shown << " points in " << seconds << " s";
  EXPECT_LT(perSecond, 5000) << shown << " points in " << seconds << " s";
}

}  // namespace
}  // namespace zavo
