// The numbers of CIRCLE, PSET and LINE lines, read by position: each line and the exact
// drawing call it makes, and the lines whose positions give a negative length.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "console/error.h"
#include "scripter/script_run.h"
#include "tests/support/harness.h"

namespace zavo {

std::ostream& operator<<(std::ostream& out, const DrawCall& call) {
  const char* names[] = {"circle", "plot", "line", "box", "filledBox"};
  return out << names[static_cast<int>(call.kind)] << "(" << call.x1 << ", " << call.y1 << ", "
             << call.x2 << ", " << call.y2 << ", colour " << call.colour << ")";
}

namespace {

DrawCall callFor(const std::string& line) {
  ScriptRun run;
  run.currentLine = line;
  if (line.starts_with("CIRCLE")) return circleCall(run);
  if (line.starts_with("PSET")) return psetCall(run);
  return lineCall(run);
}

struct CallCase {
  const char* line;
  DrawCall call;
};

TEST(DrawingCalls, LinesToCalls) {
  using K = DrawCall::Kind;
  const CallCase cases[] = {
      {"CIRCLE (160, 100), 50, 4", {K::circle, 160, 100, 50, 0, 4}},
      {"CIRCLE (100, 200), 50, 4, 9", {K::circle, 100, 200, 50, 0, 4}},  // extra ignored
      {"CIRCLE (100,200),50,4", {K::circle, 100, 0, 0, 0, 0}},           // no blanks: digits lost
      {"CIRCLE (-20.5, 7.25), 12.5, 2.5", {K::circle, -20.5f, 7.25f, 12.5f, 0, 2}},
      {"CIRCLE (1, 2), 3, 3.5", {K::circle, 1, 2, 3, 0, 4}},  // halves to even
      {"CIRCLE (12345, 67), 8, 15", {K::circle, 12345, 67, 8, 0, 15}},
      {"PSET (10, 20), 4", {K::plot, 10, 20, 0, 0, 4}},
      {"PSET (10, 20)", {K::plot, 10, 20, 0, 0, 0}},  // no colour: colour 0
      {"PSET (10,20),4", {K::plot, 10, 0, 0, 0, 0}},
      {"PSET (319, 199), 255", {K::plot, 319, 199, 0, 0, 255}},
      {"PSET (1, 2), 3, 9", {K::plot, 1, 2, 0, 0, 3}},
      {"LINE (10, 20)-(100, 200), 4", {K::line, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, b", {K::box, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, B", {K::box, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, bf", {K::filledBox, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, BF", {K::filledBox, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, bF", {K::filledBox, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4b", {K::box, 10, 20, 100, 200, 4}},  // no comma needed
      {"LINE (10, 20)-(100, 200), 4bf", {K::filledBox, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, bf ", {K::line, 10, 20, 100, 200, 4}},  // trailing blank
      {"LINE (10,20)-(100,200),4", {K::line, 10, 0, 100, 0, 4}},
      // The x2 field may be up to five characters longer than the x1 field.
      {"LINE (0, 0)-(319, 199), 15", {K::line, 0, 0, 319, 199, 15}},
      {"LINE (0, 0)-(123456, 9), 1", {K::line, 0, 0, 123456, 9, 1}},
      {"LINE (0, 0)-(1234567, 9), 1", {K::line, 0, 0, 123456, 9, 1}},  // one too many
      {"LINE (5, 6)-(7, 8)", {K::line, 5, 6, 7, 8, 0}},
      {"LINE (-1.5, 2)-(3, -4.5), 6", {K::line, -1.5f, 2, 3, -4.5f, 6}},
      // No blank after the word: every position moves by one, and the lengths still reach.
      {"CIRCLE(160, 100), 50, 4", {K::circle, 160, 100, 50, 0, 4}},
      {"PSET(10, 20), 4", {K::plot, 10, 20, 0, 0, 4}},
      {"LINE(10, 20)-(100, 200), 4,bf", {K::filledBox, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, b ", {K::line, 10, 20, 100, 200, 4}},
      {"LINE (10, 20)-(100, 200), 4, fb", {K::box, 10, 20, 100, 200, 4}},  // ends in "b"
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(callFor(c.line), c.call);
  }
}

TEST(DrawingCalls, LineRemembersItsBoxKind) {
  ScriptRun run;
  run.currentLine = "LINE (1, 2)-(3, 4), 5, bf";
  lineCall(run);
  EXPECT_EQ(run.boxKind, "bf");
  run.currentLine = "LINE (1, 2)-(3, 4), 5";
  lineCall(run);
  EXPECT_EQ(run.boxKind, "");
}

TEST(DrawingCalls, NegativeLengthsAreIllegalFunctionCalls) {
  const char* lines[] = {
      "CIRCLE (160)",                // no comma
      "CIRCLE (160, 100, 50, 4",     // no ")"
      "CIRCLE (160, 100), 50",       // two commas: no colour
      "PSET (10 20)",                // no comma
      "PSET (10, 20",                // no ")"
      "LINE (10 20)-(100 200)",      // no comma
      "LINE (10, 20",                // no ")"
      "LINE (10, 20)-(100, 200, 4",  // no second ")"
      "LINE (10, 20)-(100 200) bf",  // "bf" with one comma: the search for its end fails
      "LINE (10 20)-(100 200) 4 BF",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const int number = testing::errorRaisedBy([&] { callFor(line); });
    EXPECT_EQ(number, kIllegalFunctionCall);
  }
}

TEST(DrawingCalls, OneCommaCircleReadsByPositionToo) {
  // With only the comma inside the brackets, the radius and colour searches find that comma
  // again, so every length stays positive: nothing fails, the radius text is "IRCLE (160,".
  EXPECT_EQ(callFor("CIRCLE (160, 100)"), (DrawCall{DrawCall::Kind::circle, 160, 100, 0, 0, 100}));
}

}  // namespace
}  // namespace zavo
