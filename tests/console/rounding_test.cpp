// Reals to integers: halves to even everywhere, and what each form does with a value that
// does not fit.
#include "console/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/error.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::errorRaisedBy;

TEST(Rounding, HalvesGoToEvenAndFarValuesSaturate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int wide;
    int16_t narrow;
  };
  const Case cases[] = {
      {2.5f, 2, 2},
      {3.5f, 4, 4},
      {-2.5f, -2, -2},
      {0.49f, 0, 0},
      {32767.4f, 32767, 32767},
      {40000, 40000, 32767},
      {-40000, -40000, -32768},
      {3e9f, 2147483520, 32767},
      {-inf, INT32_MIN, -32768},
      {inf, 2147483520, 32767},
      {nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(roundToInt(c.value), c.wide);
    EXPECT_EQ(roundToInt16(c.value), c.narrow);
  }
}

TEST(Rounding, TheRaisingFormOverflowsOutsideSixteenBits) {
  EXPECT_EQ(roundOrOverflow(-32768.4f), -32768);
  EXPECT_EQ(roundOrOverflow(32766.5f), 32766);
  for (float v : {32767.5f, -32768.6f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(errorRaisedBy([v] { roundOrOverflow(v); }), kOverflow);
  }
}

}  // namespace
}  // namespace zavo
