// Floods of plain text laid out without the emulation (flood.h) against the emulation reading
// every byte: random output, plain and coloured lines mixed with sequences that change modes,
// colours and the cursor, fed both ways from the same screen, must leave the same screen, cursor
// and history.
#include "console/terminal/flood.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/terminal.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

// Pen sequences among the text: colours of each kind and attributes, set and reset, with
// empty parameters, sub-parameters, and colours left unfinished.
const char* const kPens[] = {
    "\x1b[31m",
    "\x1b[1;32m",
    "\x1b[0m",
    "\x1b[m",
    "\x1b[7m",
    "\x1b[27m",
    "\x1b[4m",
    "\x1b[24m",
    "\x1b[21m",
    "\x1b[22m",
    "\x1b[38;5;200m",
    "\x1b[48;5;17m",
    "\x1b[38;2;10;200;30m",
    "\x1b[48;2;255;0;0m",
    "\x1b[39;49m",
    "\x1b[94;103m",
    "\x1b[4:3m",
    "\x1b[38:5:123m",
    "\x1b[38;5m",
    "\x1b[38;2;1m",
    "\x1b[5;9;3m",
    "\x1b[12m",
    "\x1b[10m",
    "\x1b[0;1;4;7;31;44m",
    "\x1b[;31m",
    "\x1b[1;;4m",
    "\x1b[38;5;7m",
    "\x1b[90m",
    "\x1b[100m",
    "\x1b[49m",
    "\x1b[7;27;7m",
    "\x1b[48;5;300m",
};

// A random stretch of plain text: lines of every length (past the margin too), CR rewrites,
// tabs, bare LFs, lines exactly as wide as the screen and, in some, pen sequences.
std::string plainText(std::mt19937& random, int lines) {
  const bool coloured = random() % 2 == 0;
  std::string out;
  for (int n = 0; n < lines; ++n) {
    const int kind = int(random() % 10);
    const int length = kind == 0   ? 80
                       : kind == 1 ? 160
                       : kind == 2 ? int(random() % 250)
                                   : int(random() % 40);
    for (int i = 0; i < length; ++i) {
      const int pick = int(random() % 40);
      if (coloured && pick == 2) out += kPens[random() % std::size(kPens)];
      out += pick == 0 ? '\t' : pick == 1 ? '\r' : char(0x20 + random() % 95);
    }
    if (coloured && random() % 4 == 0) out += kPens[random() % std::size(kPens)];
    out += random() % 8 == 0 ? "\n" : "\r\n";
  }
  return out;
}

// Sequences the layout depends on (and some it does not): colours, cursor moves (one high up
// with text left on the bottom row, which a flood from there scrolls only later), erasing, a
// scroll region, autowrap, insert and origin modes, a line-drawing set, tab stops, a reset,
// the alternate screen, a character outside ASCII, double-width lines (the bottom row's too), a
// character left unfinished.
const char* const kSequences[] = {
    "\x1b[31m",
    "\x1b[1;44m",
    "\x1b[7m",
    "\x1b[4m",
    "\x1b[0m",
    "\x1b[38;5;200m",
    "\x1b[5;10H",
    "\x1b[30;1Hon the bottom row\x1b[2;3H",
    "\x1b[2J",
    "\x1b[K",
    "\x1b[3;20r",
    "\x1b[r",
    "\x1b[?7l",
    "\x1b[?7h",
    "\x1b[4h",
    "\x1b[4l",
    "\x1b[?6h",
    "\x1b[?6l",
    "\x1b(0",
    "\x1b(B",
    "\x1bH",
    "\x1b[3g",
    "\x1b"
    "c",
    "\x1b[?1049h",
    "\x1b[?1049l",
    "\xc3\xa9",
    "\x1b]0;title\a",
    "\x1b[20h",
    "\x1b[20l",
    "\x1b[?5h",
    "\x1b[?5l",
    "\x1b[?25l\x1b[H",
    "\x1b"
    "7\x1b[30;75H\x1b"
    "8",
    "\x1b[30;1H\x1b#6",
    "\x1b#6",
    "\x1b#5",
    "\xe2\x94",
    "\xf0\x9f\x98",
};

std::vector<std::string> chunks(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) {
    std::string chunk;
    if (random() % 3 == 0) chunk += kSequences[random() % std::size(kSequences)];
    const int kind = int(random() % 4);
    chunk += plainText(random, kind == 0   ? int(random() % 5)
                               : kind == 1 ? 100 + int(random() % 300)
                                           : int(random() % 200));
    // Some chunks end inside a line, or with a sequence split off at its ESC.
    if (random() % 4 == 0) chunk += std::string(random() % 100, 'x');
    if (random() % 10 == 0) chunk += "\x1b";
    out.push_back(chunk);
  }
  return out;
}

struct Outcome {
  std::vector<uint8_t> pixels;
  std::vector<HistoryCell> history;
  uint64_t pushed = 0;
  int cursorRow = 0, cursorColumn = 0;
};

bool sameHistory(const std::vector<HistoryCell>& a, const std::vector<HistoryCell>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.character == y.character && x.foreground == y.foreground &&
           x.background == y.background && x.underline == y.underline;
  });
}

class FloodLayoutTest : public ProgramTest {
 protected:
  Outcome run(const std::vector<std::string>& output, const std::vector<uint8_t>& screen,
              bool floods) {
    std::memcpy(Vga.pixels, screen.data(), screen.size());
    setCursor(30, 5);
    clearScrollback();
    openTerminal();
    setTerminalFloods(floods);
    for (size_t n = 0; n < output.size(); ++n) {
      feedTerminal(output[n]);
      if (n % 7 == 0) drawTerminal();
    }
    // A last character shows where the cursor is and whether a wrap is pending.
    feedTerminal("\x18\x1b[?1049l\x1b[0m#");
    drawTerminal();
    Outcome outcome;
    outcome.pixels.assign(Vga.pixels, Vga.pixels + screen.size());
    for (size_t line = 0; line < historyLineCount(); ++line) {
      int columns = 0;
      const HistoryCell* cells = historyLine(line, columns);
      outcome.history.insert(outcome.history.end(), cells, cells + columns);
    }
    outcome.pushed = historyLinesPushed();
    closeTerminal();
    outcome.cursorRow = Vga.cursorRow;
    outcome.cursorColumn = Vga.cursorColumn;
    return outcome;
  }
};

TEST_F(FloodLayoutTest, LaysOutFloodsAsTheEmulationDoes) {
  setScrollbackLines(100000);
  setTextColour(14);
  for (int row = 1; row <= 30; ++row) {
    setCursor(row, 1);
    printText("C:\\> what the screen held before " + std::to_string(row));
  }
  const std::vector<uint8_t> screen(Vga.pixels, Vga.pixels + size_t(Vga.width) * Vga.height);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers make this some twenty times slower: fewer floods, the same kinds of chunk.
  const std::vector<unsigned> seeds = {1, 2, 3};
  const int count = 120;
#else
  const std::vector<unsigned> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
  const int count = 400;
#endif
  for (unsigned seed : seeds) {
    const std::vector<std::string> output = chunks(seed, count);
    const Outcome fast = run(output, screen, true), full = run(output, screen, false);
    EXPECT_EQ(fast.pushed, full.pushed) << "seed " << seed;
    EXPECT_TRUE(sameHistory(fast.history, full.history)) << "seed " << seed;
    EXPECT_TRUE(fast.pixels == full.pixels) << "seed " << seed;
    EXPECT_EQ(fast.cursorRow, full.cursorRow) << "seed " << seed;
    EXPECT_EQ(fast.cursorColumn, full.cursorColumn) << "seed " << seed;
  }
}

// The plan itself: what scrolls off is laid out as the emulation would, with wraps pending at
// the margin taken by the next character only, and what the screen shows starts where its top
// line does.
TEST(FloodPlan, BuildsTheLinesThatScrollOff) {
  std::string text = "a\r\nb\r\nc\r\n";   // the lead on a 3-row screen
  text += std::string(10, 'w') + "\r\n";  // fills a line: the wrap waits, CR LF drops it
  text += "1234567890X\r\n";              // wraps
  // LF keeps the column: the second space wraps.
  text += "\tT\n  \r\nQ\r\nR\r\nS\r\nend";
  FloodPlan plan;
  ASSERT_TRUE(planFlood(text, 3, 10, plan));
  EXPECT_EQ(plan.lead, 9u);
  std::vector<std::string> lines;
  for (size_t n = 0; n < plan.lineCount; ++n) {
    std::string line = plan.cells.substr(n * 10, 10);
    for (char& c : line)
      if (c == 0) c = '.';
    lines.push_back(line);
  }
  const std::vector<std::string> want = {"wwwwwwwwww", "1234567890", "X.........", "........T.",
                                         "......... ", " .........", "Q........."};
  EXPECT_EQ(lines, want);
  EXPECT_EQ(text.substr(plan.screenFrom), "R\r\nS\r\nend");
  EXPECT_EQ(plan.screenColumn, 0);
  EXPECT_EQ(plan.unpushed, 2u);
  // Too little to scroll by is left to the emulation.
  EXPECT_FALSE(planFlood("a\r\nb\r\n", 3, 10, plan));
}

// Pen sequences in a plan: each cell keeps the pen it was printed in, a blank one the pen in
// force when its line scrolled in (at the LF, or at the character that took a pending wrap), and
// the emulation is given the sequences before what it reads from the last that sets the whole
// pen, after any earlier one whose parameters it would still hold.
TEST(FloodPlan, KeepsEachCellsPen) {
  // "0" sets the whole pen (pen 0), "31" gives pen 1, "7" pen 2 from pen 0 and pen 3 from 1.
  const PenAfter penAfter = [](int pen, std::string_view parameters) -> PenStep {
    if (parameters == "0") return {0, true};
    if (parameters == "31") return {1, false};
    if (parameters == "7") return {pen == 1 ? 3 : 2, false};
    if (parameters == "1;2;3") return {pen, false};
    return {};
  };
  std::string text = "a\r\nb\r\nc\r\n";
  text += "ab\x1b[1;2;3m\x1b[31mcd\r\n";
  text += "0123456789\x1b[7mX\r\n";  // the wrap waits for X, which scrolls in pen 3
  text += "\x1b[0mQ\r\nR\r\nS\x1b[31m\r\nT\x1b[7m\r\nend";
  FloodPlan plan;
  ASSERT_TRUE(planFlood(text, 3, 10, plan, 0, penAfter));
  ASSERT_EQ(plan.lineCount, 5u);
  ASSERT_EQ(plan.pens.size(), plan.cells.size());
  std::vector<std::string> pens;
  for (size_t n = 0; n < plan.lineCount; ++n) {
    std::string line;
    for (size_t column = 0; column < 10; ++column) line += char('0' + plan.pens[n * 10 + column]);
    pens.push_back(line);
  }
  const std::vector<std::string> want = {"0011000000", "1111111111", "3333333333", "0333333333",
                                         "0000000000"};
  EXPECT_EQ(pens, want);
  EXPECT_EQ(text.substr(plan.screenFrom), "S\x1b[31m\r\nT\x1b[7m\r\nend");
  std::string given;
  for (const auto& [from, to] : plan.penSequences) given += text.substr(from, to - from);
  EXPECT_EQ(given, "\x1b[1;2;3m\x1b[0m");
  // Without a whole one, all of them since the lead.
  text.replace(text.find("\x1b[0m"), 4, "\x1b[31m");
  ASSERT_TRUE(planFlood(text, 3, 10, plan, 0, penAfter));
  given.clear();
  for (const auto& [from, to] : plan.penSequences) given += text.substr(from, to - from);
  EXPECT_EQ(given, "\x1b[1;2;3m\x1b[31m\x1b[7m\x1b[31m");
  // A pen the terminal cannot follow, or no way to ask, leaves it all to the emulation.
  EXPECT_FALSE(planFlood(text, 3, 10, plan));
  text.replace(text.find("\x1b[7m"), 4, "\x1b[9m");
  EXPECT_FALSE(planFlood(text, 3, 10, plan, 0, penAfter));
}

// The plain end takes pen sequences with the text around them, and begins after any other
// sequence or byte that is not plain.
TEST(FloodPlan, PlainEndTakesPenSequences) {
  const struct {
    const char* bytes;
    size_t plainFrom;
  } cases[] = {
      {"abc\x1b[31mdef\x1b[0m", 0},
      {"\x1b[2Jabc\x1b[1;31mdef", 4},
      {"\x1b[31;1Hab\x1b[38;5;1mc", 7},
      // A colour left short reads what earlier sequences left: not a flood's.
      {"ab\x1b[38mcd", 7},
      {"\x1b[48;2;1;2mx\x1b[1m", 11},
      {"\x1b[38:5:1mab", 9},
      {"\x1b[>4;1mab\x1b[0m", 7},
      {"\x1b]0;t\x1b\\\x1b[mab", 7},
      {"\xc3\xa9\x1b[31mx", 2},
      {"ab\x1b[31", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(plainEnd(c.bytes), c.plainFrom) << c.bytes;
}

}  // namespace
}  // namespace zavo
