// The clock as programs read it: time and date texts and the tick count since midnight, from
// the virtual clock of a headless run.
#include "console/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "console/pacing.h"
#include "console/services.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class ClockTest : public testing::ProgramTest {
 protected:
  void startClockAt(int64_t civilSeconds) {
    PacingSettings settings = pacing();
    settings.clockStart = civilSeconds;
    setPacing(settings);
    resetPacing();
  }
  void TearDown() override {
    startClockAt(PacingSettings{}.clockStart);
    ProgramTest::TearDown();
  }
};

TEST_F(ClockTest, TimeAndDateTexts) {
  struct Case {
    int64_t start;  // seconds since 1970-01-01, as the host's date command gives them
    const char* time;
    const char* date;
  } cases[] = {
      {946684800, "00:00:00", "01-01-2000"},
      {951868799, "23:59:59", "02-29-2000"},  // a leap day of a leap century
      {946684799, "23:59:59", "12-31-1999"},
      {1709210096, "12:34:56", "02-29-2024"},
      {0, "00:00:00", "01-01-1970"},
      {4107542399, "23:59:59", "02-28-2100"},  // 2100 has no leap day
      {4107542400, "00:00:00", "03-01-2100"},
      {-1, "23:59:59", "12-31-1969"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    startClockAt(c.start);
    EXPECT_EQ(timeText(), c.time);
    EXPECT_EQ(dateText(), c.date);
  }
}

TEST_F(ClockTest, WaitsMoveTheTextsOnAcrossMidnight) {
  startClockAt(946684799);  // 1999-12-31 23:59:59
  waitSeconds(0.999);
  EXPECT_EQ(timeText(), "23:59:59");
  waitSeconds(0.002);
  EXPECT_EQ(timeText(), "00:00:00");
  EXPECT_EQ(dateText(), "01-01-2000");
  EXPECT_LT(secondsSinceMidnight(), 0.01f);
}

TEST_F(ClockTest, SecondsSinceMidnightStepsWithTheTimerTick) {
  const double tick = 65536.0 / 1193182.0;
  startClockAt(946684800);
  EXPECT_EQ(secondsSinceMidnight(), 0.0f);
  waitSeconds(0.054);
  EXPECT_EQ(secondsSinceMidnight(), 0.0f) << "still before the first tick";
  waitSeconds(0.001);
  EXPECT_EQ(secondsSinceMidnight(), static_cast<float>(tick));

  // 12:34:56 is 45296 s, which is 824682.2 ticks: the count shows 824682 of them.
  startClockAt(1709210096);
  EXPECT_EQ(secondsSinceMidnight(), static_cast<float>(824682 * tick));
  EXPECT_LT(secondsSinceMidnight(), 45296.0f);

  // Over one second in 1 ms steps the value changes only at ticks, 18 or 19 times.
  startClockAt(946684800 + 3600);
  std::set<float> seen;
  for (int ms = 0; ms < 1000; ++ms) {
    seen.insert(secondsSinceMidnight());
    waitSeconds(0.001);
  }
  EXPECT_GE(seen.size(), 18u);
  EXPECT_LE(seen.size(), 19u);
  for (float value : seen) {
    const double ticks = value / tick;
    EXPECT_NEAR(ticks, std::round(ticks), 0.01) << value;
  }
}

// The texts of --clock and of a recording's clock line: the days that exist, read and written
// back the same, across leap centuries and before 1970.
TEST(CivilCalendar, ClockTextsReadAndWriteBack) {
  struct Case {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"1970-01-01 00:00:00", 0},
      {"1969-12-31 23:59:59", -1},
      {"2000-02-29 23:59:59", 951868799},
      {"2100-03-01 00:00:00", 4107542400},
      {"1600-02-29 12:00:00", -11670955200},
      {"0000-03-01 00:00:00", -62162035200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(civilSecondsOfText(c.text), c.seconds);
    EXPECT_EQ(civilTimeText(c.seconds), c.text);
  }
  for (const char* bad : {"2001-02-29 00:00:00", "1900-02-29 00:00:00", "2000-04-31 00:00:00",
                          "2000-13-01 00:00:00", "2000-00-10 00:00:00", "2000-01-01 24:00:00",
                          "2000-01-01 00:60:00", "2000-01-01 00:00:00x", "2000-01-01"}) {
    EXPECT_EQ(civilSecondsOfText(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace zavo
