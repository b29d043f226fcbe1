// Host programs on the console's terminal, through the built zavo run headless: what they
// draw read back from the screenshots' cells, what is typed reaching them, the keys that stop
// them. While a program runs, the events file's waits pass in real time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/zavo_command.h"

namespace zavo {
namespace {

// From start-up to the Command Prompt, cleared, its prompt "C:\>" on row 1.
constexpr char kOpenPrompt[] = "wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 500\n";

class TerminalCommand : public ZavoCommand {
 protected:
  void SetUp() override {
    ZavoCommand::SetUp();
    // A pager behaves as it does for everyone, whatever the machine's settings.
    wrapper = "env -u LESS -u LESSOPEN -u LESSCLOSE -u MORE timeout 60 ";
  }

  void writeScript(const std::string& name, const std::string& body) {
    writeFile("work/" + name, "#!/bin/sh\n" + body);
    ::chmod((dir / "work" / name).c_str(), 0755);
  }

  testing::PngPicture shot(const std::string& name) { return testing::readPng(dir / name); }

  // The colour of the first lit pixel of a cell of a screenshot (0 when none is lit).
  static uint32_t inkAt(const testing::PngPicture& picture, int row, int column) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (uint32_t c = picture.at((column - 1) * 8 + x, (row - 1) * 16 + y); c != 0) return c;
    return 0;
  }
};

TEST_F(TerminalCommand, EscapeSequencesDrawIntoTheCellsInThePalettesColours) {
  writeScript("hello.sh",
              "printf '\\033[2J\\033[5;10HHELLO'\n"
              "printf '\\033[7;1H\\033[31mRED\\033[0m \\033[1;32mGREEN\\033[0m "
              "\\033[38;5;21mB\\033[38;2;255;255;0mY\\033[0m'\n"
              "sleep 30\n");
  ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                 std::string(kOpenPrompt) + "type ./hello.sh\nkey enter\nwait 1500\nshot a.png\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture a = shot("a.png");
  ASSERT_EQ(a.width, 640);
  EXPECT_EQ(testing::cellText(a, 5, 10, 5), "HELLO");
  EXPECT_EQ(testing::cellText(a, 5, 1, 9), std::string(9, ' '));
  EXPECT_EQ(testing::cellText(a, 1, 1, 20), std::string(20, ' ')) << "the clear cleared the prompt";
  EXPECT_EQ(testing::cellText(a, 7, 1, 11), "RED GREEN B");
  EXPECT_EQ(inkAt(a, 7, 1), 0xAA0000u) << "red";
  EXPECT_EQ(inkAt(a, 7, 5), 0x55FF55u) << "bold green is light green";
  EXPECT_EQ(inkAt(a, 7, 11), 0x0000AAu) << "256-colour blue, the nearest palette colour";
  EXPECT_EQ(inkAt(a, 7, 12), 0xFFFF55u) << "true-colour yellow";
  // The transcript has the bytes the program printed.
  EXPECT_NE(readFile("transcript.txt").find("\x1b[5;10HHELLO"), std::string::npos);
}

TEST_F(TerminalCommand, TypedLinesReachTheProgram) {
  writeScript("read.sh", "read x\necho \"got $x\"\n");
  ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                 std::string(kOpenPrompt) +
                     "type ./read.sh\nkey enter\nwait 500\ntype hello world\nkey enter\n"
                     "wait 1000\nshot a.png\n"),
            2)
      << readFile("stderr.txt");
  EXPECT_NE(readFile("transcript.txt").find("./read.sh\nhello world\ngot hello world\n\nC:\\>"),
            std::string::npos)
      << readFile("transcript.txt");
  const testing::PngPicture a = shot("a.png");
  EXPECT_EQ(testing::cellText(a, 2, 1, 11), "hello world");
  EXPECT_EQ(testing::cellText(a, 3, 1, 15), "got hello world");
  EXPECT_EQ(testing::cellText(a, 5, 1, 4), "C:\\>") << "the prompt after the program's end";
}

// A program in raw mode that turns on mouse reports gets a click at its cell, in the old bytes
// or, with 1006, the SGR form, and each step of the wheel (64 up, 65 down); one that did not ask
// gets none, and neither does one that asked when Shift is held.
TEST_F(TerminalCommand, ClicksReachAProgramThatAsks) {
  struct Case {
    const char* modes;
    const char* mouse;  // events lines
    int bytes;          // read by the program
    const char* read;
  } const cases[] = {
      {"", "click 100 40\n", 1, "read: 78\n"},  // only the key typed after the click
      {"\\033[?1000h", "click 100 40\n", 6, "read: 1b 5b 4d 20 2d 23\n"},
      {"\\033[?1000h\\033[?1006h", "click 100 40\n", 10, "read: 1b 5b 3c 30 3b 31 33 3b 33 4d\n"},
      // As ncurses turns them on, in one sequence.
      {"\\033[?1006;1000h", "click 100 40\n", 10, "read: 1b 5b 3c 30 3b 31 33 3b 33 4d\n"},
      {"\\033[?1000h", "move 100 40\nwheel 1\nwheel -1\n", 12,
       "read: 1b 5b 4d 60 2d 23 1b 5b 4d 61 2d 23\n"},
      {"\\033[?1000h\\033[?1006h", "move 100 40\nwheel -2\n", 22,
       "read: 1b 5b 3c 36 35 3b 31 33 3b 33 4d 1b 5b 3c 36 35 3b 31 33 3b 33 4d\n"},
      {"\\033[?1000h", "click shift 100 40\n", 1, "read: 78\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.modes) + " " + c.mouse);
    writeScript("mouse.sh", std::string("printf '") + c.modes +
                                "'\nstty raw -echo\nc=$(dd bs=1 count=" + std::to_string(c.bytes) +
                                " 2>/dev/null | od -An -tx1 | tr -d '\\n')\nstty sane\n"
                                "echo \"read:$c\"\n");
    // Column 13 and row 3 (one-based): the pointer's pixel is in that cell.
    ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                   std::string(kOpenPrompt) + "type ./mouse.sh\nkey enter\nwait 700\n" + c.mouse +
                       "wait 300\ntype xxxxxx\nwait 1000\n"),
              2)
        << readFile("stderr.txt");
    EXPECT_NE(readFile("transcript.txt").find(c.read), std::string::npos)
        << readFile("transcript.txt");
  }
}

// A paste types its text: at the interpreter's prompt a command and its Enter; to a program
// that asked (mode 2004), inside the brackets, its line ends as CR.
TEST_F(TerminalCommand, PastesReachThePromptAndTheProgramBracketed) {
  writeScript("paste.sh",
              "printf '\\033[?2004h'\nstty raw -echo\n"
              "c=$(dd bs=1 count=15 2>/dev/null | od -An -tx1 | tr -d '\\n')\nstty sane\n"
              "printf '\\033[?2004l'\necho \"read:$c\"\n");
  ASSERT_EQ(
      zavo("--headless --transcript transcript.txt",
           std::string(kOpenPrompt) + "paste ./paste.sh\\n\nwait 700\npaste a\\nb\nwait 1000\n"),
      2)
      << readFile("stderr.txt");
  EXPECT_NE(readFile("transcript.txt").find("read: 1b 5b 32 30 30 7e 61 0d 62 1b 5b 32 30 31 7e"),
            std::string::npos)
      << readFile("transcript.txt");
}

TEST_F(TerminalCommand, FullScreenPagerPagesAndGivesTheScreenBack) {
  std::string lines;
  for (int n = 1; n <= 200; ++n) lines += "line " + std::to_string(n) + "\n";
  writeFile("work/lines.txt", lines);
  ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) +
                                   "type less lines.txt\nkey enter\nwait 1500\nshot first.png\n"
                                   "key space\nwait 700\nshot second.png\n"
                                   "key q\nwait 1000\nshot after.png\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture first = shot("first.png"), second = shot("second.png"),
                            after = shot("after.png");
  EXPECT_EQ(testing::cellText(first, 1, 1, 7), "line 1 ");
  EXPECT_EQ(testing::cellText(first, 29, 1, 7), "line 29");
  // A page is the terminal's 30 rows less the pager's own line.
  EXPECT_EQ(testing::cellText(second, 1, 1, 7), "line 30");
  EXPECT_EQ(testing::cellText(second, 29, 1, 7), "line 58");
  // Quit: the screen from before the pager is back, and the interpreter goes on below it.
  EXPECT_EQ(testing::cellText(after, 1, 1, 18), "C:\\>less lines.txt");
  EXPECT_EQ(testing::cellText(after, 3, 1, 4), "C:\\>");
  EXPECT_EQ(testing::cellText(after, 4, 1, 7), "       ");
}

TEST_F(TerminalCommand, RunAndExitBringTheDesktopBack) {
  writeScript("draw.sh", "printf '\\033[2J\\033[10;10HOVER'\nsleep 1\n");
  ASSERT_EQ(zavo("--headless",
                 "wait 4000\nclick 80 8\nwait 500\nclick 60 45\nwait 500\n"
                 "type ./draw.sh\nkey enter\nwait 700\nshot run.png\n"
                 "wait 1500\nshot kept.png\nkey x\nshot after-run.png\n" +
                     std::string(kOpenPrompt).substr(10) +
                     "type ./draw.sh\nkey enter\nwait 1500\n"
                     "type exit\nkey enter\nwait 500\nshot after-exit.png\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture running = shot("run.png");
  EXPECT_EQ(testing::cellText(running, 10, 10, 4), "OVER");
  EXPECT_EQ(running.at(600, 8), 0u) << "the program's clear covered the desktop";
  const testing::PngPicture kept = shot("kept.png");
  EXPECT_EQ(testing::cellText(kept, 10, 10, 4), "OVER") << "what Run printed stays until a key";
  EXPECT_EQ(testing::cellText(kept, 11, 1, 31), "Press any key to return to ZAVO")
      << "on the line after where the program stopped";
  for (const char* name : {"after-run.png", "after-exit.png"}) {
    SCOPED_TRACE(name);
    const testing::PngPicture after = shot(name);
    EXPECT_EQ(after.at(600, 8), 0xAAAAAAu) << "the menu bar is back";
    EXPECT_EQ(after.at(300, 445), 0xFFFFFFu) << "and the desktop's bottom lines";
    EXPECT_NE(testing::cellText(after, 10, 10, 4), "OVER");
  }
}

TEST_F(TerminalCommand, InterruptAndBreakEndPrograms) {
  writeScript("stubborn.sh", "trap '' INT\nsleep 30\n");
  struct Case {
    const char* line;
    const char* keys;  // what ends it, and how long it is given
    int promptRow;     // below the line that says how it ended, if one does
    const char* said;
  } const cases[] = {
      // An interrupt ends it without a word, as in a shell.
      {"sleep 30", "key ctrl+c\nwait 1000\n", 3, ""},
      // One that ignores interrupts: Ctrl+C is only a key to it, Ctrl+Break kills it after
      // the interrupt's grace, which is said.
      {"./stubborn.sh", "key ctrl+c\nwait 1000\nshot still.png\nkey ctrl+break\nwait 2500\n", 4,
       "Killed (signal 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) + "type " + c.line +
                                     "\nkey enter\nwait 500\n" + c.keys + "shot ended.png\n"),
              2)
        << readFile("stderr.txt");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20) << "the program ran its 30 seconds";
    // The prompt came back within the wait after the key, in real time.
    EXPECT_EQ(testing::cellText(shot("ended.png"), c.promptRow, 1, 4), "C:\\>");
    if (c.promptRow > 3) {
      EXPECT_EQ(testing::cellText(shot("ended.png"), 3, 1, 20), c.said + std::string(3, ' '));
    }
  }
  EXPECT_EQ(testing::cellText(shot("still.png"), 3, 1, 4), "    ")
      << "Ctrl+C ended a program that ignores interrupts";
}

TEST_F(TerminalCommand, AProgramThatNeverStopsPrintingStillTakesEvents) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) +
                                   "type yes\nkey enter\nwait 700\nshot a.png\nkey ctrl+c\n"
                                   "wait 700\nshot b.png\n"),
            2)
      << "the run ends when the events run out, " << readFile("stderr.txt");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30);
  EXPECT_EQ(testing::cellText(shot("a.png"), 15, 1, 2), "y ");
  const testing::PngPicture b = shot("b.png");
  bool prompt = false;
  for (int row = 1; row <= 30; ++row) prompt = prompt || testing::cellText(b, row, 1, 4) == "C:\\>";
  EXPECT_TRUE(prompt) << "Ctrl+C reached the program through all its output";
}

TEST_F(TerminalCommand, CtrlBreakStopsAProgramThatFloodsTheTerminal) {
  ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) +
                                   "type yes\nkey enter\nwait 700\nkey ctrl+break\n"
                                   "wait 1500\nshot a.png\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture a = shot("a.png");
  bool prompt = false;
  for (int row = 1; row <= 30; ++row) prompt = prompt || testing::cellText(a, row, 1, 4) == "C:\\>";
  EXPECT_TRUE(prompt) << "Ctrl+Break ended the program through all its output";
}

// What a program printed is paged back to with Shift+PgUp at the interpreter's prompt, after it
// ended; another key gives the live screen back.
TEST_F(TerminalCommand, ScrollbackPagesBackAfterTheProgramEnded) {
  ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) +
                                   "type seq 1 300\nkey enter\nwait 1500\nshot a.png\n"
                                   "key shift+pgup\nshot b.png\nkey shift+pgup\nshot c.png\n"
                                   "key x\nshot d.png\n"),
            2)
      << readFile("stderr.txt");
  const auto number = [](const testing::PngPicture& picture, int row) {
    const std::string text = testing::cellText(picture, row, 1, 3);
    return std::atoi(text.c_str());
  };
  const testing::PngPicture a = shot("a.png"), b = shot("b.png"), c = shot("c.png");
  const int last = number(b, 30);
  EXPECT_GT(last, 200);
  // The blank line the interpreter printed before its prompt scrolled a number off too.
  EXPECT_EQ(last, number(a, 1) - 1) << "the history ends where the live screen begins";
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(number(b, row), last - 30 + row) << "row " << row;
    EXPECT_EQ(number(c, row), last - 60 + row) << "row " << row;
  }
  const testing::PngPicture d = shot("d.png");
  EXPECT_EQ(testing::cellText(d, 1, 1, 3), testing::cellText(a, 1, 1, 3)) << "live again";
}

// The wheel moves the history three lines a step, at the prompt after a program ended and while
// one runs; down to the bottom is the live screen, and so is a key or a press of a button (a
// move is neither). A program that turned on mouse reports gets the wheel instead, unless Shift
// is held.
TEST_F(TerminalCommand, TheWheelPagesTheHistory) {
  writeScript("plain.sh", "seq 1 300\nsleep 30\n");
  writeScript("mouse.sh", "stty -echo\nprintf '\\033[?1000h'\nseq 1 300\nsleep 30\n");
  struct Case {
    const char* command;
    const char* wheel;  // events lines
    int back;           // lines the view went back
  } const cases[] = {
      {"seq 1 300", "wheel 1\n", 3},
      {"seq 1 300", "wheel 12\nwheel -2\n", 30},
      {"seq 1 300", "wheel 4\nwheel -3\n", 3},
      {"seq 1 300", "wheel 4\nwheel -9\n", 0},
      {"seq 1 300", "wheel shift 1\n", 3},
      {"seq 1 300", "wheel 2\nkey x\n", 0},
      {"seq 1 300", "wheel 2\nmove 9 9\n", 6},
      {"seq 1 300", "wheel 2\nclick 9 9\n", 0},
      {"seq 1 300", "wheel 2\ndown right\n", 0},
      {"./plain.sh", "wheel 2\n", 6},
      {"./plain.sh", "wheel 2\nclick 9 9\n", 0},
      {"./mouse.sh", "wheel 1\n", 0},
      {"./mouse.sh", "wheel shift 1\n", 3},
  };
  const auto number = [](const testing::PngPicture& picture, int row) {
    return std::atoi(testing::cellText(picture, row, 1, 3).c_str());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.wheel);
    ASSERT_EQ(zavo("--headless", std::string(kOpenPrompt) + "type " + c.command +
                                     "\nkey enter\nwait 1500\nmove 100 100\nshot a.png\n" +
                                     c.wheel + "shot b.png\n"),
              2)
        << readFile("stderr.txt");
    const testing::PngPicture a = shot("a.png"), b = shot("b.png");
    const int top = number(a, 1);
    ASSERT_GT(top, 200);
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(number(b, row), top - c.back + row - 1) << "row " << row;
  }
}

// Lines the interpreter itself scrolls off (a TYPE, a DIR, its prompts) go into the history in
// order with a program's: paged back from the top, the history and the live screen are the
// session's output line by line.
TEST_F(TerminalCommand, TheInterpretersOwnLinesAreInTheHistory) {
  std::string text;
  for (int n = 1; n <= 70; ++n) text += "line " + std::to_string(n) + "\n";
  writeFile("work/long.txt", text);
  std::filesystem::create_directory(dir / "work" / "many");
  for (int n = 1; n <= 40; ++n) writeFile("work/many/file" + std::to_string(n) + ".txt", "x");
  ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                 std::string(kOpenPrompt) +
                     "type type long.txt\nkey enter\ntype seq 1 40\nkey enter\nwait 1500\n"
                     "type dir many\nkey enter\nwait 500\nwheel 100\nshot p0.png\n"
                     "key shift+pgdn\nshot p1.png\nkey shift+pgdn\nshot p2.png\n"
                     "key shift+pgdn\nshot p3.png\nkey shift+pgdn\nshot p4.png\n"
                     "key shift+pgdn\nshot p5.png\n"),
            2)
      << readFile("stderr.txt");
  const std::string transcript = readFile("transcript.txt");
  const size_t from = transcript.find("C:\\>type long.txt");
  ASSERT_NE(from, std::string::npos) << transcript;
  std::vector<std::string> lines;
  for (size_t at = from; at <= transcript.size();) {
    const size_t end = std::min(transcript.find('\n', at), transcript.size());
    lines.push_back(transcript.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GT(lines.size(), 150u);
  const auto row = [](const testing::PngPicture& picture, int r) {
    std::string t = testing::cellText(picture, r, 1, 80);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  // The live screen holds the last 30 lines; the view starts at the oldest and goes down a
  // screenful at a time, to the live screen.
  const size_t kept = lines.size() - 30;
  size_t offset = kept;
  for (int page = 0; page <= 5; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const testing::PngPicture picture = shot("p" + std::to_string(page) + ".png");
    for (int r = 1; r <= 29; ++r)
      EXPECT_EQ(row(picture, r), lines[kept - offset + size_t(r) - 1]) << "row " << r;
    offset = offset > 30 ? offset - 30 : 0;
  }
  EXPECT_EQ(offset, 0u) << "the last page is the live screen";
}

}  // namespace
}  // namespace zavo
