// Cutting script lines and reading numbers out of the pieces.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/dos/numbers.h"
#include "console/error.h"
#include "scripter/script_run.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::errorRaisedBy;

TEST(MidText, CutsAsMidDoes) {
  struct Case {
    int64_t start, length;
    const char* expected;
  };
  const Case cases[] = {
      {1, 3, "PRI"}, {7, 5, "\"hi\""},  // a length past the end is cut
      {8, 0, ""},    {11, 2, ""},       // a start past the end gives nothing
      {10, 1, "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    EXPECT_EQ(midText("PRINT \"hi\"", c.start, c.length), c.expected);
  }
  EXPECT_EQ(errorRaisedBy([] { midText("PRINT", 8, -3); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { midText("PRINT", 0, 2); }), kIllegalFunctionCall);
}

TEST(FindFrom, CountsFromOneAndGivesZeroWhenAbsent) {
  EXPECT_EQ(findFrom("a,b,c", ',', 1), 2);
  EXPECT_EQ(findFrom("a,b,c", ',', 2), 2);  // "at or after"
  EXPECT_EQ(findFrom("a,b,c", ',', 3), 4);
  EXPECT_EQ(findFrom("a,b,c", ',', 5), 0);
  EXPECT_EQ(findFrom("a,b,c", ',', 9), 0);
  EXPECT_EQ(errorRaisedBy([] { findFrom("a,b", ',', 0); }), kIllegalFunctionCall);
}

TEST(TextValue, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"160, 100)", 160},
      {" \t\n 42)", 42},  // blanks, tabs and line feeds before the number
      {"-7.25x", -7.25f},
      {"+3", 3},
      {".5", 0.5f},
      {"5.", 5},
      {"-.75", -0.75f},
      {"00),50", 0},
      {"1 2", 1},  // a blank ends the number
      {"12abc", 12},
      {"4b", 4},
      {"2E3", 2000},
      {"2e-1", 0.2f},
      {"4E", 4},  // no digit after the E: the E ends the number
      {"4E+", 4},
      {"&H10", 0},  // no other bases
      {"", 0},
      {"-", 0},
      {".", 0},
      {"IRCLE (160,", 0},
      {"\r5", 0},  // only blanks, tabs and line feeds are skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textValue(c.text), c.value);
  }
  EXPECT_EQ(errorRaisedBy([] { textValue("1E39"); }), kOverflow);
  EXPECT_EQ(errorRaisedBy([] { textValue(std::string(60, '9')); }), kOverflow);
  EXPECT_EQ(textValue("1E-60"), 0);
}

// A script and a text file read the same number text to the same value: the D exponent of the
// old BASICs included, which the script reader once did not know.
TEST(TextValue, ReadsNumbersAsTextFilesDo) {
  for (const char* text : {"2D3", "2.5d-1", "1E+07", ".5", "-3.6", "12abc", "1E", "007", "E5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(textValue(text), parseNumberField(text));
  }
  EXPECT_EQ(textValue("2D3"), 2000);
  EXPECT_EQ(errorRaisedBy([] { textValue("-1D39"); }), kOverflow);
}

// The short numbers a script is made of are read by a shortcut; it must give the very real the
// text file reader gives, sign of zero included, on the edges of the shortcut (seven and eight
// digits, powers of ten up to 10 and past), on halfway cases and on a spread of others.
TEST(TextValue, ShortNumbersReadAsTextFilesDo) {
  std::vector<std::string> texts = {
      "-0",       "-0.0",       "0.000",       "9999999",       "99999999",
      "16777217", "8388609",    "1e10",        "9999999e10",    "9999999e11",
      "1e-10",    "1e-11",      "1234567e-10", "1234567d-11",   ".0000001",
      "0.1",      "0.3",        "2.5e-1",      "3.4028235e+38", "16777216.5",
      "0.5e1",    "1.00000005", "7e0",         "00012.5000",    "1e+00"};
  uint32_t state = 12345;
  const auto next = [&state](uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % range;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text = next(4) == 0 ? "-" : "";
    const uint32_t digits = 1 + next(9);
    const uint32_t point = next(digits + 2);
    for (uint32_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + next(10));
    }
    if (next(2) == 0) text += (next(2) ? "e" : "E") + std::to_string(int(next(27)) - 13);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(std::bit_cast<uint32_t>(textValue(text)),
              std::bit_cast<uint32_t>(parseNumberField(text)));
  }
}

TEST(RoundedValue, HalvesGoToEvenAndLargeValuesOverflow) {
  EXPECT_EQ(roundedValue(2.5f), 2);
  EXPECT_EQ(roundedValue(3.5f), 4);
  EXPECT_EQ(roundedValue(-2.5f), -2);
  EXPECT_EQ(roundedValue(3.49f), 3);
  EXPECT_EQ(roundedValue(32767.4f), 32767);
  EXPECT_EQ(roundedValue(-32768), -32768);
  EXPECT_EQ(errorRaisedBy([] { roundedValue(32767.5f); }), kOverflow);  // rounds to 32768
  EXPECT_EQ(errorRaisedBy([] { roundedValue(-1e9f); }), kOverflow);
}

}  // namespace
}  // namespace zavo
