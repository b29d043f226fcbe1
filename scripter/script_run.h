// The Scripter's own records and procedures, shared by its line loop, its graphics commands,
// its tests and its benchmark. Nothing outside scripter/ and its tests includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// One word per 16-bit element; room for a 49x49 block in either graphics mode.
constexpr int kMeltBufferWords = 3001;

// The working state of one run. A fresh one is made for every run and dropped when the run
// returns (also when an error ends it), so nothing is kept from one run to the next.
struct ScriptRun {
  std::string fileName;
  float lineCount = 0;
  int64_t lineNumber = 0;
  std::string currentLine;
  std::string argumentText;
  std::string scriptVariable;
  std::string boxKind;                             // "", "b" or "bf": the last LINE's suffix
  std::optional<std::vector<int16_t>> meltBuffer;  // made by the first MELT of the run
};

// Text positions count from 1, as BASIC's MID$ and INSTR count them.
//
// midText: `length` characters from `start`; a start past the end gives "", a length past the
// end is cut. A start below 1 or a negative length is "Illegal function call".
std::string midText(std::string_view text, int64_t start, int64_t length);
// midText as a view into `text`, which must outlive it.
std::string_view midView(std::string_view text, int64_t start, int64_t length);
// The position of the first `c` at or after `start`, 0 when there is none; a start below 1 is
// "Illegal function call".
int64_t findFrom(std::string_view text, char c, int64_t start);
// The argument of a prefix command: the characters of `run.currentLine` from position p to the
// next-to-last, into `run.argumentText`; a line shorter than p is "Illegal function call".
void cutArgument(ScriptRun& run, int64_t p);

// The value of a number text: leading blanks, tabs and line feeds skipped, then a number as
// the numbers in text files are read (an optional sign, digits, an optional point and digits,
// an optional exponent with E or D); reading stops at the first character that cannot continue
// the number, so a blank inside a number ends it. No number at the start gives 0. A value
// beyond the range of a single-precision real is "Overflow".
float textValue(std::string_view text);
// A mode or a colour: rounded to nearest, halves to even; outside -32768..32767 is "Overflow".
int roundedValue(float value);

// The drawing a CIRCLE, PSET or LINE line asks for, found from the line alone.
struct DrawCall {
  enum class Kind { circle, plot, line, box, filledBox } kind;
  float x1, y1;  // the centre, the point, or the first corner
  float x2, y2;  // circle: x2 is the radius; line and boxes: the second corner
  int colour;

  bool operator==(const DrawCall&) const = default;
};

DrawCall circleCall(ScriptRun& run);
DrawCall psetCall(ScriptRun& run);
DrawCall lineCall(ScriptRun& run);
void makeDrawCall(const DrawCall& call);

// A command matches when the line starts with its word, byte for byte. Inline, so that each
// test of the table against its constant word compiles to a few comparisons.
inline bool hasPrefix(const ScriptRun& run, std::string_view word) {
  return run.currentLine.starts_with(word);
}

// The command table, made for one line in `run.currentLine`. False when the line was "END".
bool runCommandLine(ScriptRun& run);

// The graphics rows of the command table (SCREEN, CIRCLE, PSET, LINE, MELT, GIFLOAD).
void runGraphicsCommands(ScriptRun& run);
void melt(ScriptRun& run);

}  // namespace zavo
