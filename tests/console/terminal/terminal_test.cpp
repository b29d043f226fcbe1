// The terminal of host programs without a program: bytes in, cells and colours out, keys in,
// bytes to the program out.
#include "console/terminal/terminal.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/backends/headless/headless.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/events/events.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/terminal/session.h"
#include "console/terminal/terminal_keys.h"
#include "tests/console/terminal/terminal_screen.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class TerminalTest : public testing::TerminalScreenTest {
 protected:
  // The colour of the lit pixels of a cell, and of its unlit ones.
  static int foregroundAt(int row, int column) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const int colour = pixel((column - 1) * 8 + x, (row - 1) * 16 + y);
        if (colour != backgroundAt(row, column)) return colour;
      }
    return -1;
  }
  static int backgroundAt(int row, int column) { return pixel((column - 1) * 8, (row - 1) * 16); }
};

TEST_F(TerminalTest, TakesTheTextGridAndDrawsWhereTheCursorIs) {
  setTextColour(15);
  printText("C:\\>prog");
  openTerminal();
  EXPECT_EQ(terminalRows(), 30);
  EXPECT_EQ(terminalColumns(), 80);
  // The program goes on where the console's cursor was; the prompt stays.
  terminalOutput("abc\r\n\x1b[5;10HHELLO");
  EXPECT_EQ(text(1, 1, 11), "C:\\>progabc");
  EXPECT_EQ(text(5, 10, 5), "HELLO");
  EXPECT_EQ(foregroundAt(5, 10), 15) << "the console's own colour is the default";
  // The cursor is shown after HELLO, as two lines at the bottom of its cell.
  EXPECT_EQ(pixel(14 * 8 + 3, 4 * 16 + 15), 15);
  EXPECT_EQ(pixel(14 * 8 + 3, 4 * 16 + 13), 0);

  closeTerminal();
  EXPECT_EQ(pixel(14 * 8 + 3, 4 * 16 + 15), 0) << "the mark goes with the terminal";
  EXPECT_EQ(text(5, 10, 5), "HELLO") << "what the program left stays";
  EXPECT_EQ(Vga.cursorRow, 5);
  EXPECT_EQ(Vga.cursorColumn, 15);
  printText("!");
  EXPECT_EQ(text(5, 10, 6), "HELLO!") << "the interpreter goes on where the program stopped";
}

TEST_F(TerminalTest, ClearsScrollsAndKeepsWhatItDidNotDraw) {
  setTextColour(15);
  setCursor(3, 1);
  printText("KEEP");
  setCursor(30, 1);
  openTerminal();
  // Two lines scroll the whole screen; the console's text moves with the program's.
  terminalOutput("one\r\ntwo\r\nthree");
  EXPECT_EQ(text(1, 1, 4), "KEEP");
  EXPECT_EQ(text(28, 1, 3), "one");
  EXPECT_EQ(text(30, 1, 5), "three");

  // A scrolling region moves only its rows.
  terminalOutput("\x1b[10;12r\x1b[10;1Ha\r\nb\r\nc\r\nd\x1b[r\x1b[30;80H");
  EXPECT_EQ(text(10, 1, 1), "b");
  EXPECT_EQ(text(11, 1, 1), "c");
  EXPECT_EQ(text(12, 1, 1), "d");
  EXPECT_EQ(text(1, 1, 4), "KEEP");
  EXPECT_EQ(text(28, 1, 3), "one");

  // A clear is a clear, of the console's text too.
  terminalOutput("\x1b[2J");
  EXPECT_EQ(text(1, 1, 4), "    ");
  EXPECT_EQ(text(28, 1, 3), "   ");
}

TEST_F(TerminalTest, AlternateScreenGivesTheScreenBack) {
  setTextColour(15);
  printText("before the program");
  setCursor(2, 1);
  openTerminal();
  terminalOutput("main line\r\n");
  // As a full-screen program does: the alternate screen, cleared, drawn on, left.
  terminalOutput("\x1b[?1049h\x1b[H\x1b[2Jfull screen\x1b[20;5Hbottom");
  EXPECT_EQ(text(1, 1, 11), "full screen");
  EXPECT_EQ(text(2, 1, 9), "         ");
  EXPECT_EQ(text(20, 5, 6), "bottom");
  terminalOutput("\x1b[?1049l");
  EXPECT_EQ(text(1, 1, 18), "before the program") << "the console's text, never the terminal's";
  EXPECT_EQ(text(2, 1, 9), "main line");
  EXPECT_EQ(text(20, 5, 6), "      ");
  terminalOutput("after");
  EXPECT_EQ(text(3, 1, 5), "after") << "the cursor came back where it was";

  // Entering and leaving within one piece of output, after text not yet drawn.
  terminalOutput("\r\nlate\x1b[?1049h\x1b[2Jx\x1b[?1049l");
  EXPECT_EQ(text(4, 1, 4), "late");
  EXPECT_EQ(text(1, 1, 18), "before the program");
}

TEST_F(TerminalTest, ColoursBecomeThePalettes) {
  openTerminal();
  struct Case {
    const char* sequence;
    int foreground, background;
  } const cases[] = {
      {"\x1b[31m", 4, 0},                // red
      {"\x1b[33m", 6, 0},                // yellow is the PC's brown
      {"\x1b[34;43m", 1, 6},             // blue on yellow
      {"\x1b[1;34m", 9, 0},              // bold as bright
      {"\x1b[91m", 12, 0},               // bright red
      {"\x1b[7;32m", 0, 2},              // reverse video
      {"\x1b[38;5;196m", 4, 0},          // 256 colours: pure red is nearest the PC's red
      {"\x1b[38;5;18m", 1, 0},           // a dark blue of the cube
      {"\x1b[38;5;240m", 8, 0},          // a dark grey
      {"\x1b[38;2;250;250;80m", 14, 0},  // true colour: near yellow
      {"\x1b[38;2;0;160;0;48;2;0;0;160m", 2, 1},
  };
  // Underlined: the cell's last line in the text's colour.
  terminalOutput("\x1b[20;1H\x1b[4;36m \x1b[0m\x1b[H");
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 19 * 16 + 15), 3);
  EXPECT_EQ(pixel(0, 19 * 16 + 14), 0);
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    terminalOutput(std::string("\x1b[") + std::to_string(row) + ";1H" + c.sequence + "M\x1b[0m");
    EXPECT_EQ(foregroundAt(row, 1), c.foreground);
    EXPECT_EQ(backgroundAt(row, 1), c.background);
    ++row;
  }
}

// The grid is the mode's: 40x25 cells of 8x8 in mode 13, the active page's cells in mode 0.
TEST_F(TerminalTest, OtherModesHaveTheirOwnGrids) {
  setScreenMode(13);
  openTerminal();
  EXPECT_EQ(terminalRows(), 25);
  EXPECT_EQ(terminalColumns(), 40);
  terminalOutput("\x1b[25;40H\x1b[32mZ\x1b[H");
  const uint8_t* glyph = glyph8x8('Z');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixel(39 * 8 + x, 24 * 8 + y), (glyph[y] & (0x80 >> x)) ? 2 : 0);
  closeTerminal();

  setScreenMode(0, 1, 1);
  Vga.pages[0][kTextPageColumns + 2] = TextCell{'q', 7};
  openTerminal();
  EXPECT_EQ(terminalRows(), 25);
  EXPECT_EQ(terminalColumns(), 80);
  terminalOutput("\x1b[2;3H\x1b[1;33;44mA\x1b[0;7mB");
  const TextCell* row = Vga.pages[1] + kTextPageColumns;
  EXPECT_EQ(row[2].character, 'A');
  EXPECT_EQ(row[2].attribute, 0x1E) << "yellow (bright brown) on blue";
  EXPECT_EQ(row[3].character, 'B');
  EXPECT_EQ(row[3].attribute, (Vga.foreground & 15) << 4) << "reverse: the text colour behind";
  EXPECT_EQ(Vga.pages[0][kTextPageColumns + 2].character, 'q') << "only the active page";
}

TEST_F(TerminalTest, TranscriptHasTheProgramsBytesWithLineEnds) {
  const size_t before = transcript().size();
  openTerminal();
  terminalOutput("one\r\ntwo\r\r\n\x1b[1mbold\x1b[0m\r");
  terminalOutput("\nthree\rover");
  closeTerminal();
  EXPECT_EQ(transcript().substr(before), "one\ntwo\r\n\x1b[1mbold\x1b[0m\nthree\rover");
}

TEST_F(TerminalTest, KeysAreSentAsATerminalSendsThem) {
  std::string toProgram;
  openTerminal([&toProgram](std::string_view bytes) { toProgram += bytes; });
  const auto takeSent = [&toProgram] { return std::exchange(toProgram, {}); };
  struct Case {
    std::string key;
    std::string sent;
  } const cases[] = {
      {"a", "a"},
      {"\x82", "\xc3\xa9"},  // the PC's e acute, as UTF-8
      {"\r", "\r"},
      {"\b", "\x7f"},
      {"\t", "\t"},
      {"\x1b", "\x1b"},
      {"\x03", "\x03"},  // Ctrl+C: the line discipline's interrupt
      {"\x04", "\x04"},  // Ctrl+D: end of input
      {extendedKey(72), "\x1b[A"},
      {extendedKey(80), "\x1b[B"},
      {extendedKey(77), "\x1b[C"},
      {extendedKey(75), "\x1b[D"},
      {extendedKey(71), "\x1b[H"},
      {extendedKey(79), "\x1b[F"},
      {extendedKey(73), "\x1b[5~"},
      {extendedKey(81), "\x1b[6~"},
      {extendedKey(82), "\x1b[2~"},
      {extendedKey(83), "\x1b[3~"},
      {extendedKey(59), "\x1bOP"},
      {extendedKey(62), "\x1bOS"},
      {extendedKey(63), "\x1b[15~"},
      {extendedKey(68), "\x1b[21~"},
      {extendedKey(133), "\x1b[23~"},
      {extendedKey(134), "\x1b[24~"},
      {extendedKey(15), "\x1b[Z"},  // Shift+Tab
      {extendedKey(45), "\x1bx"},   // Alt+X
      {extendedKey(121),
       "\x1b"
       "2"},                            // Alt+2
      {"\x7f", "\b"},                   // Ctrl+Backspace
      {extendedKey(115), "\x1b[1;5D"},  // Ctrl+Left
      {ctrlBreakKey(), ""},             // the interpreter's, not the program's
      {extendedKey(200), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.key));
    terminalKey(c.key);
    EXPECT_EQ(takeSent(), c.sent);
  }
  // A program that asks for application cursor keys gets them.
  terminalOutput("\x1b[?1h");
  terminalKey(extendedKey(72));
  EXPECT_EQ(takeSent(), "\x1bOA");
  // Its questions are answered: where is the cursor?
  terminalOutput("\x1b[3;7H\x1b[6n");
  EXPECT_EQ(takeSent(), "\x1b[3;7R");
}

// The headless backend, with every tone it is given kept to be looked at.
class ToneKeepingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void queueTones(std::span<const Tone> tones) override {
    queued.insert(queued.end(), tones.begin(), tones.end());
    HeadlessBackend::queueTones(tones);
  }
  std::vector<Tone> queued;
};

// The bell is a short blip queued without waiting, a few a second at most, however many a
// program rings.
TEST_F(TerminalTest, BellsAreShortBlipsThatNeverStallTheProgram) {
  struct Case {
    const char* script;
    double atLeastSeconds;  // what the program itself takes
  } const cases[] = {
      {"head -c 200000 /dev/zero | tr '\\000' '\\007'", 0},
      {"for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do printf '\\a'; sleep 0.05; "
       "done",
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ToneKeepingBackend counting(EventFeed(parseEvents("wait 60000\n")));
    setBackend(&counting);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runHostProgram("/bin/sh", {"sh", "-c", c.script}), 0);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setBackend(nullptr);
    EXPECT_LT(took, c.atLeastSeconds + 10) << "the program ended without waiting for its bells";
    EXPECT_GE(took, c.atLeastSeconds);
    ASSERT_FALSE(counting.queued.empty()) << "the bell sounds";
    EXPECT_LE(double(counting.queued.size()), took * 4 + 1) << "a few a second at most";
    for (const Tone& tone : counting.queued) {
      EXPECT_GT(tone.frequency, 0);
      EXPECT_LE(tone.seconds, 0.1);
    }
  }
}

// A program a signal ended leaves a line saying so, on a line of its own; an interrupt, and an
// exit status other than 0, say nothing, as in a shell.
TEST_F(TerminalTest, AProgramEndedByASignalSaysSo) {
  struct Case {
    const char* script;
    const char* said;  // the end of the transcript
  } const cases[] = {
      {"ulimit -c 0; printf partial; kill -SEGV $$", "partial\nSegmentation fault (signal 11)"},
      {"echo whole; kill -KILL $$", "whole\nKilled (signal 9)"},
      {"echo whole; kill -TERM $$", "whole\nTerminated (signal 15)"},
      {"printf quiet; kill -INT $$", "quiet"},
      {"printf failed; exit 3", "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    useEvents("wait 60000\n");
    setCursor(1, 1);
    const size_t before = transcript().size();
    EXPECT_EQ(runHostProgram("/bin/sh", {"sh", "-c", c.script}), 0);
    EXPECT_EQ(transcript().substr(before), c.said);
  }
}

// Pasted keys go in brackets only to a program that asked for them (mode 2004), and a typed
// key after them closes the paste.
TEST_F(TerminalTest, PastesAreBracketedWhenTheProgramAsks) {
  std::string toProgram;
  openTerminal([&toProgram](std::string_view bytes) { toProgram += bytes; });
  const auto paste = [](std::string_view text) {
    for (char c : text) terminalPaste(std::string(1, c));
  };
  paste("ab\r");
  terminalKey("x");
  EXPECT_EQ(std::exchange(toProgram, {}), "ab\rx") << "not asked: as typed";

  terminalOutput("\x1b[?2004h");
  paste("ab\r");
  terminalKey("x");
  paste("cd");
  terminalPasteEnded();
  terminalPasteEnded();
  EXPECT_EQ(std::exchange(toProgram, {}), "\x1b[200~ab\r\x1b[201~x\x1b[200~cd\x1b[201~");

  terminalOutput("\x1b[?2004l");
  paste("e");
  terminalPasteEnded();
  EXPECT_EQ(toProgram, "e");
}

// Mouse reports as a terminal sends them, for the modes a program turns on; none before.
TEST_F(TerminalTest, TheMouseReachesAProgramThatAsks) {
  std::string toProgram;
  openTerminal([&toProgram](std::string_view bytes) { toProgram += bytes; });
  const auto clickAt = [](int row, int column) {
    mouseMoveTo((column - 1) * 8 + 3, (row - 1) * 16 + 5);
    mouseSetButtons(1);
    mouseSetButtons(0);
  };
  EXPECT_FALSE(terminalWantsMouse());
  clickAt(3, 10);
  EXPECT_EQ(toProgram, "");

  const auto old = [](int button, int row, int column) {
    return std::string("\x1b[M") + char(32 + button) + char(32 + column) + char(32 + row);
  };
  struct Case {
    const char* modes;
    std::function<void()> act;
    std::string sent;
  } const cases[] = {
      {"\x1b[?1000h", [&] { clickAt(3, 10); }, old(0, 3, 10) + old(3, 3, 10)},
      {"\x1b[?1000h\x1b[?1006h", [&] { clickAt(3, 10); }, "\x1b[<0;10;3M\x1b[<0;10;3m"},
      {"\x1b[?1000h\x1b[?1006h",
       [] {
         mouseSetButtons(2);
         mouseSetButtons(0);
         mouseWheel(1);
         mouseWheel(-2);
       },
       "\x1b[<2;10;3M\x1b[<2;10;3m\x1b[<64;10;3M\x1b[<65;10;3M\x1b[<65;10;3M"},
      // Clicks only: a drag is not reported; with 1002 it is.
      {"\x1b[?1000h\x1b[?1006h",
       [] {
         mouseSetButtons(1);
         mouseMoveTo(20 * 8, 5 * 16);
         mouseSetButtons(0);
       },
       "\x1b[<0;10;3M\x1b[<0;21;6m"},
      {"\x1b[?1002h\x1b[?1006h",
       [] {
         mouseMoveTo(9 * 8, 2 * 16);
         mouseSetButtons(1);
         mouseMoveTo(20 * 8, 5 * 16);
         mouseSetButtons(0);
       },
       "\x1b[<0;10;3M\x1b[<32;21;6M\x1b[<0;21;6m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modes);
    terminalOutput(c.modes);
    EXPECT_TRUE(terminalWantsMouse());
    mouseMoveTo(9 * 8, 2 * 16);
    toProgram.clear();
    c.act();
    EXPECT_EQ(toProgram, c.sent);
    terminalOutput("\x1b[?1000l\x1b[?1002l\x1b[?1006l");
  }
  EXPECT_FALSE(terminalWantsMouse());
  toProgram.clear();
  clickAt(3, 10);
  EXPECT_EQ(toProgram, "") << "turned off again";
}

// A drag over the text selects it, reversed on the screen, and copies it when the button is let
// go: the program's cells and those it never drew alike; Shift selects even for a program that
// takes the mouse, and a click alone selects nothing.
TEST_F(TerminalTest, ADragSelectsAndCopiesTheText) {
  setTextColour(15);
  printText("C:\\>prog caf\x82");
  std::string toProgram;
  openTerminal([&toProgram](std::string_view bytes) { toProgram += bytes; });
  terminalOutput("\r\n  first line   \r\nsecond\r\n");
  const auto drag = [](int row, int column, int toRow, int toColumn) {
    mouseMoveTo((column - 1) * 8 + 2, (row - 1) * 16 + 2);
    mouseSetButtons(1);
    mouseMoveTo((toColumn - 1) * 8 + 2, (toRow - 1) * 16 + 2);
  };
  drag(1, 5, 3, 3);
  EXPECT_EQ(backgroundAt(2, 3), 15) << "shown reversed while dragging";
  EXPECT_EQ(backgroundAt(3, 4), 0) << "past the end of the selection";
  mouseSetButtons(0);
  EXPECT_EQ(backend().copiedText(), "prog caf\xc3\xa9\n  first line\nsec");
  EXPECT_EQ(toProgram, "");

  // Output goes on around a selection: it stays reversed.
  terminalOutput("\x1b[5;3HFIVE");
  EXPECT_EQ(backgroundAt(2, 3), 15);

  mouseMoveTo(0, 0);
  mouseSetButtons(1);
  mouseSetButtons(0);
  EXPECT_EQ(backgroundAt(2, 3), 0) << "a click takes the selection away";
  EXPECT_EQ(text(2, 3, 5), "first");

  terminalOutput("\x1b[?1000h");
  Mouse.shift = true;
  drag(3, 1, 3, 6);
  mouseSetButtons(0);
  Mouse.shift = false;
  EXPECT_EQ(backend().copiedText(), "second");
  EXPECT_EQ(toProgram, "") << "with Shift the program is not told";
}

// A copy gives back the characters the program printed, those the PC cannot show too (a wide
// one once, an accent with its letter).
TEST_F(TerminalTest, ACopyIsTheTextThatWasPrinted) {
  setTextColour(15);
  printText(">");
  openTerminal();
  terminalOutput("caf\xc3\xa9 \xe4\xb8\xad! e\xcc\x81 \xe2\x82\xac");
  mouseMoveTo(2, 2);
  mouseSetButtons(1);
  mouseMoveTo(20 * 8 + 2, 2);
  mouseSetButtons(0);
  EXPECT_EQ(backend().copiedText(), ">caf\xc3\xa9 \xe4\xb8\xad! e\xcc\x81 \xe2\x82\xac");
}

// What a terminal sent, back as PC keys (for what a program left unread).
TEST(TerminalKeys, TerminalInputBackAsPcKeys) {
  const std::vector<std::string> keys =
      pcKeysOfTerminalInput("ab\r\n\x7f\x1b[A\x1b[15~\x1bOP\xc3\xa9\xe2\x82\xac\x04\x1b");
  const std::vector<std::string> expected = {"a", "b", "\r", "\r", "\b", "\x82", "\x04", "\x1b"};
  EXPECT_EQ(keys, expected) << "arrows and function keys, and the euro sign the PC lacks, go";
}

}  // namespace
}  // namespace zavo
