// The 24-bit generator: its sequence from the start state, and reseeding from a real's bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/services.h"

namespace zavo {
namespace {

// The next state by the generator's formula, worked out in plain 64-bit arithmetic.
uint64_t nextState(uint64_t state) {
  return (state * 16598013 + 12820163) % 16777216;
}
float asResult(uint64_t state) {
  return static_cast<float>(state / 16777216.0);
}

TEST(Random, FirstValuesFromTheStartState) {
  resetRandom();
  // States worked out by hand from 327680; the first one is the well-known .7055475.
  const uint64_t states[] = {11837123, 8949370, 9722709, 4858052, 5065847};
  for (uint64_t state : states) EXPECT_EQ(randomNumber(), asResult(state)) << state;
  resetRandom();
  EXPECT_NEAR(randomNumber(), 0.7055475, 1e-7);
}

TEST(Random, LongRunFollowsTheFormulaAndStaysBelowOne) {
  resetRandom();
  uint64_t state = 327680;
  for (int i = 0; i < 100000; ++i) {
    state = nextState(state);
    const float value = randomNumber();
    ASSERT_EQ(value, asResult(state)) << "draw " << i;
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
  }
}

TEST(Random, SeedReplacesTheMiddleBitsWithTheHighWordsXored) {
  struct Case {
    double seed;
    uint64_t middle;  // the two highest 16-bit words of the real, exclusive-or'ed
  } cases[] = {
      {0.0, 0x0000},
      {1.0, 0x3FF0},                 // 3FF0 0000 0000 0000
      {-2.5, 0xC004},                // C004 0000 0000 0000
      {12345.678, 0x40C8 ^ 0x1CD6},  // 40C8 1CD6 C8B4 3958
      {45295.5502714590, 0x40E6 ^ 0x1DF1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // From the start state, whose low byte is 0.
    resetRandom();
    seedRandom(c.seed);
    EXPECT_EQ(randomNumber(), asResult(nextState(c.middle << 8)));
    // After one draw the state is 11837123 = B49EC3: its low byte C3 stays.
    resetRandom();
    randomNumber();
    seedRandom(c.seed);
    uint64_t state = (c.middle << 8) | 0xC3;
    for (int i = 0; i < 3; ++i) {
      state = nextState(state);
      EXPECT_EQ(randomNumber(), asResult(state));
    }
  }
}

}  // namespace
}  // namespace zavo
