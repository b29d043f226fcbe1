// The Scripter's graphics commands: SCREEN, CIRCLE, PSET, LINE, MELT and GIFLOAD.
//
// The numbers of CIRCLE, PSET and LINE are found by position, not by a grammar: each number
// text starts one character after a "(" or two after a comma (the comma and the blank the
// written form puts after it) and its length comes from other positions, measured from the
// start of the line. Those lengths always reach past the number's own end, so the value read
// is the number that begins at the start position; written without the blank after a comma,
// the first digit of the next number is lost. Scripts rely on exactly these forms.
#include <cmath>

#include "console/ascii.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/services.h"
#include "gif/gif.h"
#include "scripter/script_run.h"

namespace zavo {

namespace {

int64_t lineLength(const ScriptRun& run) {
  return static_cast<int64_t>(run.currentLine.size());
}

int64_t first(const ScriptRun& run, char c, int64_t from = 1) {
  return findFrom(run.currentLine, c, from);
}

// A view into the line: valid while the line is not changed.
std::string_view piece(const ScriptRun& run, int64_t start, int64_t length) {
  return midView(run.currentLine, start, length);
}

// Whether the line ends in `tail` (lower case) in either case.
bool endsInEitherCase(const ScriptRun& run, std::string_view tail) {
  std::string_view line = run.currentLine;
  if (line.size() < tail.size()) return false;
  line.remove_prefix(line.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (asciiLower(line[i]) != tail[i]) return false;
  return true;
}

// The rest of the line from position 8 replaces the line, so the later tests of this line see
// only the mode number.
void screenCommand(ScriptRun& run) {
  run.currentLine = std::string(piece(run, 8, lineLength(run)));
  setScreenMode(roundedValue(textValue(run.currentLine)));
}

void gifloadCommand(ScriptRun& run) {
  cutArgument(run, 10);
  showGifPicture(run.argumentText);
}

constexpr int kMeltMoves = 3000;
constexpr float kMeltBlockSpan = 48;  // both corners included: 49 x 49 pixels

// The whole part of randomNumber() * range, with the generator re-seeded from the clock first. The
// product stays single precision, as the real it stands for: a product just below a whole
// number rounds up to it there, where double precision would give the number below.
float clockSeededWhole(float range) {
  seedRandom(secondsSinceMidnight());
  return std::floor(randomNumber() * range);
}

}  // namespace

DrawCall circleCall(ScriptRun& run) {
  int64_t openPos = first(run, '(');
  int64_t closePos = first(run, ')');
  int64_t comma1 = first(run, ',');
  int64_t comma2 = first(run, ',', comma1 + 1);
  int64_t comma3 = first(run, ',', comma2 + 1);
  int64_t comma4 = first(run, ',', comma3 + 1);
  if (comma4 == 0) comma4 = lineLength(run) + 1;

  std::string_view x = piece(run, openPos + 1, comma1 - 1);
  std::string_view y = piece(run, comma1 + 2, closePos - 1);
  std::string_view radius = piece(run, comma2 + 2, comma3 - 1);
  std::string_view colour = piece(run, comma3 + 2, comma4 - 1);
  return {DrawCall::Kind::circle,         textValue(x), textValue(y), textValue(radius), 0,
          roundedValue(textValue(colour))};
}

DrawCall psetCall(ScriptRun& run) {
  int64_t openPos = first(run, '(');
  int64_t closePos = first(run, ')');
  int64_t comma1 = first(run, ',');
  int64_t comma2 = first(run, ',', comma1 + 1);
  int64_t comma3 = first(run, ',', comma2 + 2);
  if (comma3 == 0) comma3 = lineLength(run) + 1;

  std::string_view x = piece(run, openPos + 1, comma1 - 1);
  std::string_view y = piece(run, comma1 + 2, closePos - 1);
  std::string_view colour = piece(run, comma2 + 2, comma3 - 1);
  return {DrawCall::Kind::plot, textValue(x), textValue(y), 0, 0, roundedValue(textValue(colour))};
}

DrawCall lineCall(ScriptRun& run) {
  int64_t openPos = first(run, '(');
  int64_t closePos = first(run, ')');
  int64_t openPos2 = first(run, '(', openPos + 1);
  int64_t closePos2 = first(run, ')', closePos + 1);
  int64_t comma1 = first(run, ',');
  int64_t comma2 = first(run, ',', comma1 + 1);

  // The suffix needs no comma before it, and "B" and "BF" count as "b" and "bf". With "bf" the
  // colour text ends at the second comma; a line with fewer commas fails the search there.
  run.boxKind = endsInEitherCase(run, "b") ? "b" : "";
  int64_t endPos = lineLength(run);
  if (endsInEitherCase(run, "bf")) {
    run.boxKind = "bf";
    endPos = first(run, ',', comma2);
  }

  std::string_view x1 = piece(run, openPos + 1, comma1 - 2);
  std::string_view y1 = piece(run, comma1 + 2, closePos);
  y1 = midView(y1, 1, static_cast<int64_t>(y1.size()) - 1);
  std::string_view x2 = piece(run, openPos2 + 1, comma1 - 2);
  std::string_view y2 = piece(run, comma2 + 2, closePos2 - 1);
  std::string_view colour = piece(run, closePos2 + 2, endPos - 1);

  DrawCall::Kind kind = run.boxKind == "bf"  ? DrawCall::Kind::filledBox
                        : run.boxKind == "b" ? DrawCall::Kind::box
                                             : DrawCall::Kind::line;
  return {kind,          textValue(x1), textValue(y1),
          textValue(x2), textValue(y2), roundedValue(textValue(colour))};
}

void makeDrawCall(const DrawCall& call) {
  switch (call.kind) {
    case DrawCall::Kind::circle:
      drawCircle(call.x1, call.y1, call.x2, call.colour);
      break;
    case DrawCall::Kind::plot:
      plot(call.x1, call.y1, call.colour);
      break;
    case DrawCall::Kind::line:
      drawLine(call.x1, call.y1, call.x2, call.y2, call.colour);
      break;
    case DrawCall::Kind::box:
      drawBox(call.x1, call.y1, call.x2, call.y2, call.colour);
      break;
    case DrawCall::Kind::filledBox:
      fillBox(call.x1, call.y1, call.x2, call.y2, call.colour);
      break;
  }
}

// The top-left 319 x 199 pixels run downward: 3000 times a 49 x 49 block moves one pixel
// down, leaving its old top row behind. Re-seeding from the clock before each draw makes the
// places follow the clock's ticks rather than a free-running sequence, so the same clock gives
// the same melt.
void melt(ScriptRun& run) {
  if (run.meltBuffer) raiseError(kDuplicateDefinition);
  std::vector<int16_t>& buffer = run.meltBuffer.emplace(kMeltBufferWords);
  for (int move = 0; move < kMeltMoves; ++move) {
    float x = clockSeededWhole(271);
    float y = clockSeededWhole(150);
    captureBlock(x, y, x + kMeltBlockSpan, y + kMeltBlockSpan, buffer);
    putBlock(x, y + 1, buffer);
  }
}

void runGraphicsCommands(ScriptRun& run) {
  if (hasPrefix(run, "SCREEN")) screenCommand(run);
  if (hasPrefix(run, "CIRCLE")) makeDrawCall(circleCall(run));
  if (hasPrefix(run, "PSET")) makeDrawCall(psetCall(run));
  if (hasPrefix(run, "LINE")) makeDrawCall(lineCall(run));
  if (hasPrefix(run, "MELT")) melt(run);
  if (hasPrefix(run, "GIFLOAD")) gifloadCommand(run);
}

}  // namespace zavo
