// How the terminal draws what a program printed into the text cells: the PC's nearest glyph for
// each character, double-width and double-height lines, blinking text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"

namespace zavo {
namespace {

class TerminalDrawingTest : public testing::TerminalScreenTest {
 protected:
  void SetUp() override {
    TerminalScreenTest::SetUp();
    setTextColour(15);
  }

  static bool lit(int x, int y) { return pixel(x, y) != 0; }

  // The code whose glyph cell (row, column) shows (the first of the codes drawn alike), -1 for
  // none.
  static int codeShown(int row, int column) {
    for (int code = 0; code < 256; ++code) {
      const uint8_t* glyph = glyph8x16(uint8_t(code));
      bool same = true;
      for (int y = 0; y < 16 && same; ++y)
        for (int x = 0; x < 8 && same; ++x)
          same = lit((column - 1) * 8 + x, (row - 1) * 16 + y) == ((glyph[y] & (0x80 >> x)) != 0);
      if (same) return code;
    }
    return -1;
  }

  static bool shows(int row, int column, uint8_t code) {
    const uint8_t* glyph = glyph8x16(code);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (lit((column - 1) * 8 + x, (row - 1) * 16 + y) != ((glyph[y] & (0x80 >> x)) != 0))
          return false;
    return true;
  }

  // Whether the double-width cell `column` (from 1, of the line's 40) shows `code` twice as wide:
  // whole (half 0), or the top (1) or bottom (2) half of it twice as high.
  static bool showsDoubled(int row, int column, uint8_t code, int half) {
    const uint8_t* glyph = glyph8x16(code);
    for (int y = 0; y < 16; ++y) {
      const int from = half == 0 ? y : (half == 2 ? 8 : 0) + y / 2;
      for (int x = 0; x < 16; ++x)
        if (lit((column - 1) * 16 + x, (row - 1) * 16 + y) !=
            ((glyph[from] & (0x80 >> (x / 2))) != 0))
          return false;
    }
    return true;
  }

  // What the characters printed one after another from the top left show, each as its code.
  static std::string failures(const std::vector<std::pair<char32_t, int>>& table, int firstRow) {
    std::string failed;
    for (size_t n = 0; n < table.size(); ++n) {
      const int row = firstRow + int(n / 16), column = 1 + int(n % 16);
      if (!shows(row, column, uint8_t(table[n].second)))
        failed += " U+" + std::to_string(unsigned(table[n].first)) + " showed " +
                  std::to_string(codeShown(row, column)) + " not " +
                  std::to_string(table[n].second) + ";";
    }
    return failed;
  }
};

std::string utf8(char32_t point) {
  std::string text;
  if (point < 0x80) {
    text += char(point);
  } else if (point < 0x800) {
    text += char(0xC0 | (point >> 6));
    text += char(0x80 | (point & 0x3F));
  } else {
    text += char(0xE0 | (point >> 12));
    text += char(0x80 | ((point >> 6) & 0x3F));
    text += char(0x80 | (point & 0x3F));
  }
  return text;
}

// Every character of the line-drawing set (ESC ( 0) shows as the PC's nearest glyph: the
// control pictures as the PC's own pictures of those controls, the scan lines as the line or
// block nearest them, the comparisons as the PC's, 0x5F as the blank it is there.
TEST_F(TerminalDrawingTest, TheLineDrawingSetShowsTheNearestGlyphs) {
  const std::vector<std::pair<char32_t, int>> table = {
      {'`', 4},   {'a', 177}, {'b', 9},   {'c', 12},  {'d', 13},  {'e', 10},  {'f', 248},
      {'g', 241}, {'h', 10},  {'i', 11},  {'j', 217}, {'k', 191}, {'l', 218}, {'m', 192},
      {'n', 197}, {'o', 223}, {'p', 196}, {'q', 196}, {'r', 196}, {'s', '_'}, {'t', 195},
      {'u', 180}, {'v', 193}, {'w', 194}, {'x', 179}, {'y', 243}, {'z', 242}, {'{', 227},
      {'|', '='}, {'}', 156}, {'~', 250}, {'_', 255}};
  openTerminal();
  std::string printed = "\x1b[2J";
  for (size_t n = 0; n < table.size(); ++n) {
    if (n % 16 == 0) printed += "\x1b[" + std::to_string(1 + n / 16) + ";1H\x1b(0";
    printed += char(table[n].first);
  }
  terminalOutput(printed + "\x1b(B");
  EXPECT_EQ(failures(table, 1), "");
}

// The line-drawing set's blank is blank however the set came to print (SO with G1, ESC n with
// G2), and '_' is itself again in ASCII, in a title and after a reset.
TEST_F(TerminalDrawingTest, TheLineDrawingBlankFollowsTheCharacterSets) {
  openTerminal();
  terminalOutput("\x1b)0_\x0e_q\x0f_\x1b*0\x1bn_q\x0f_\x1b]0;a_b\x07_\x1b(0_\x1b[!p_");
  EXPECT_EQ(codeShown(1, 1), '_');
  EXPECT_TRUE(shows(1, 2, 255)) << "SO: G1, the line-drawing set";
  EXPECT_TRUE(shows(1, 3, 196));
  EXPECT_EQ(codeShown(1, 4), '_') << "SI: G0 again";
  EXPECT_TRUE(shows(1, 5, 255)) << "ESC n: G2";
  EXPECT_TRUE(shows(1, 6, 196));
  EXPECT_EQ(codeShown(1, 7), '_') << "SI: G0 again";
  EXPECT_EQ(codeShown(1, 8), '_') << "after the title";
  EXPECT_TRUE(shows(1, 9, 255));
  EXPECT_EQ(codeShown(1, 10), '_') << "after the soft reset";
  terminalOutput(
      "\x1b(0\x1b"
      "c_");
  EXPECT_EQ(codeShown(1, 1), '_') << "after the full reset";
}

// Latin-1 as the PC shows it: its own characters, the accented letters it lacks as their
// letters, the signs it lacks as the nearest, '?' where it has nothing near (three quarters).
TEST_F(TerminalDrawingTest, LatinOneShowsThePcsCharactersOrTheNearest) {
  const int expected[96] = {255, 173, 155, 156, 15,  157, '|',  21,  '"', 'c', 166, 174, 170, '-',
                            'R', '-', 248, 241, 253, '3', '\'', 230, 20,  250, ',', '1', 167, 175,
                            172, 171, '?', 168, 'A', 'A', 'A',  'A', 142, 143, 146, 128, 'E', 144,
                            'E', 'E', 'I', 'I', 'I', 'I', 'D',  165, 'O', 'O', 'O', 'O', 153, 'x',
                            237, 'U', 'U', 'U', 154, 'Y', 'P',  225, 133, 160, 131, 'a', 132, 134,
                            145, 135, 138, 130, 136, 137, 141,  161, 140, 139, 235, 164, 149, 162,
                            147, 'o', 148, 246, 237, 151, 163,  150, 129, 'y', 'p', 152};
  std::vector<std::pair<char32_t, int>> table;
  for (int n = 0; n < 96; ++n) table.push_back({char32_t(0xA0 + n), expected[n]});
  openTerminal();
  std::string printed = "\x1b[2J";
  for (size_t n = 0; n < table.size(); ++n) {
    if (n % 16 == 0) printed += "\x1b[" + std::to_string(1 + n / 16) + ";1H";
    printed += utf8(table[n].first);
  }
  terminalOutput(printed);
  EXPECT_EQ(failures(table, 1), "");
}

// Beyond Latin-1: a few of each kind, and what has nothing near (a full-width letter last: it
// takes two cells).
TEST_F(TerminalDrawingTest, OtherCharactersShowTheNearestOrAQuestionMark) {
  const std::vector<std::pair<char32_t, int>> table = {
      {0x2501, 196}, {0x2503, 179}, {0x256D, 218}, {0x2554, 201}, {0x254B, 197}, {0x2582, 220},
      {0x2587, 219}, {0x258F, 221}, {0x25C6, 4},   {0x2A7D, 243}, {0x2264, 243}, {0x2019, '\''},
      {0x201C, '"'}, {0x2014, '-'}, {0x0161, 's'}, {0x0141, 'L'}, {0x03C0, 227}, {0x03B3, 'y'},
      {0x0416, '?'}, {0x20AC, 'E'}, {0x2603, '?'}, {0xFF21, 'A'}};
  openTerminal();
  std::string printed = "\x1b[2J\x1b[1;1H";
  for (size_t n = 0; n < table.size(); ++n) {
    if (n == 16) printed += "\x1b[2;1H";
    printed += utf8(table[n].first);
  }
  terminalOutput(printed);
  EXPECT_EQ(failures(table, 1), "");
}

const std::string kLine =
    "ABCDEFGHIJabcdefghij0123456789KLMNOPQRSTklmnopqrst!#$%&()*+,UVWXYZuvwxyz<>=@[]{}";

TEST_F(TerminalDrawingTest, DoubleWidthLinesShowEachGlyphTwiceAsWide) {
  openTerminal();
  terminalOutput("\x1b[3;1H" + kLine + "\x1b[3;1H\x1b#6\x1b[20;1H");
  for (int column = 1; column <= 40; ++column)
    EXPECT_TRUE(showsDoubled(3, column, uint8_t(kLine[size_t(column - 1)]), 0))
        << "column " << column << " of the double-width line";
  EXPECT_EQ(text(2, 1, 5), "     ") << "the rows around it are as they were";

  // What is printed on it is doubled too, and the cursor's mark is as wide as its cell.
  terminalOutput("\x1b[3;5Hxy");
  EXPECT_TRUE(showsDoubled(3, 5, 'x', 0));
  EXPECT_TRUE(showsDoubled(3, 6, 'y', 0));
  EXPECT_EQ(pixel(6 * 16 + 12, 2 * 16 + 15), 15) << "the mark under the seventh doubled cell";
  EXPECT_EQ(pixel(6 * 16 + 12, 2 * 16 + 13), 0);
}

TEST_F(TerminalDrawingTest, DoubleHeightLinesShowTheTopAndBottomHalves) {
  openTerminal();
  terminalOutput("\x1b[5;1H\x1b#3Hi!\r\n\x1b#4Hi!\r\n\x1b[4mU\x1b[m\x1b[20;1H");
  const std::string word = "Hi!";
  for (int column = 1; column <= 3; ++column) {
    EXPECT_TRUE(showsDoubled(5, column, uint8_t(word[size_t(column - 1)]), 1)) << column;
    EXPECT_TRUE(showsDoubled(6, column, uint8_t(word[size_t(column - 1)]), 2)) << column;
  }
  EXPECT_EQ(text(7, 1, 1), "?") << "a single line after them, underlined";
  EXPECT_EQ(pixel(3, 6 * 16 + 15), 15);
}

// Mode 13's 8x8 glyphs double as the 8x16 ones do; the text mode, which has no pixels to
// double, puts the character in the first of its two cells.
TEST_F(TerminalDrawingTest, DoubledLinesInTheOtherModes) {
  setScreenMode(13);
  openTerminal();
  terminalOutput("\x1b[2;1H\x1b#4\x1b[32mAZ\x1b[25;1H");
  const uint8_t* glyph = glyph8x8('Z');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(pixel(16 + x, 8 + y), (glyph[4 + y / 2] & (0x80 >> (x / 2))) ? 2 : 0)
          << x << "," << y;
  closeTerminal();

  setScreenMode(0, 1, 1);
  openTerminal();
  terminalOutput("\x1b[2;1H\x1b#6AZ");
  const TextCell* row = Vga.pages[1] + kTextPageColumns;
  EXPECT_EQ(std::string({char(row[0].character), char(row[1].character), char(row[2].character),
                         char(row[3].character)}),
            "A Z ");
}

// The emulation erases the right half of a line made double width; the screen keeps it and
// shows it again when the line is single width again, and a copy gives it back.
TEST_F(TerminalDrawingTest, ALineMadeSingleWidthAgainShowsItsRightHalf) {
  openTerminal();
  terminalOutput("\x1b[3;1H" + kLine + "\x1b[3;1H\x1b#6");
  terminalOutput("\x1b#5\x1b[20;1H");
  EXPECT_EQ(text(3, 1, 80), kLine);
  mouseMoveTo(2, 2 * 16 + 2);
  mouseSetButtons(1);
  mouseMoveTo(79 * 8 + 2, 2 * 16 + 2);
  mouseSetButtons(0);
  EXPECT_EQ(backend().copiedText(), kLine);

  // The kept half stays until the program draws over it, and moves with the scrolls.
  mouseSetButtons(1);
  mouseSetButtons(0);
  terminalOutput("\x1b[3;45HXY");
  terminalOutput("\x1b[1;1H\x1bM\x1b[20;1H");
  EXPECT_EQ(text(4, 1, 80), kLine.substr(0, 44) + "XY" + kLine.substr(46));
}

class TerminalBlinkTest : public TerminalDrawingTest {
 protected:
  // Mode 12's blink: 16 frames shown and 16 hidden at 60 frames a second.
  static constexpr double kPeriod = 32.0 / 60.0;
  // The clock moved to just after the start of the next shown phase.
  static void toShownPhase() {
    const double now = backend().monotonicSeconds();
    waitSeconds(kPeriod - std::fmod(now, kPeriod) + 0.01);
  }
};

TEST_F(TerminalBlinkTest, BlinkingTextIsShownAndHiddenAsTheVgaBlinks) {
  openTerminal();
  toShownPhase();
  terminalOutput("\x1b[5mB\x1b[4mu\x1b[mC");
  EXPECT_EQ(text(1, 1, 3), "B?C") << "the underlined u reads as no character";
  EXPECT_EQ(pixel(8 + 3, 15), 15);

  waitSeconds(kPeriod / 2);
  uint64_t version = Vga.frameVersion;
  blinkTerminal();
  EXPECT_NE(Vga.frameVersion, version);
  EXPECT_EQ(text(1, 1, 3), "  C") << "hidden, the underline too";
  EXPECT_EQ(pixel(8 + 3, 15), 0);
  // Output in the hidden phase draws its blinking text hidden too.
  terminalOutput("\x1b[5mD\x1b[m\x1b[20;1H");
  EXPECT_EQ(text(1, 1, 4), "  C ");

  version = Vga.frameVersion;
  blinkTerminal();
  EXPECT_EQ(Vga.frameVersion, version) << "nothing drawn again within a phase";

  waitSeconds(kPeriod / 2);
  blinkTerminal();
  EXPECT_EQ(text(1, 1, 4), "B?CD");

  // In the hidden phase a program that ends leaves its blinking text shown.
  waitSeconds(kPeriod / 2);
  blinkTerminal();
  EXPECT_EQ(text(1, 1, 4), "  C ");
  closeTerminal();
  EXPECT_EQ(text(1, 1, 4), "B?CD");
}

TEST_F(TerminalBlinkTest, NothingIsDrawnAgainOnceNoTextBlinks) {
  openTerminal();
  toShownPhase();
  terminalOutput("\x1b[5mB\x1b[m\x1b[1;1HX");
  waitSeconds(kPeriod / 2);
  blinkTerminal();  // the look that finds no blinking text left
  EXPECT_EQ(text(1, 1, 1), "X");
  for (int phase = 0; phase < 4; ++phase) {
    waitSeconds(kPeriod / 2);
    const uint64_t version = Vga.frameVersion;
    blinkTerminal();
    EXPECT_EQ(Vga.frameVersion, version) << "phase " << phase;
  }
}

}  // namespace
}  // namespace zavo
