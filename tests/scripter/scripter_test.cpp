// Whole script runs: the name prompt, the count, the command table line by line, the files a
// script writes, the sounds it makes and the errors that end it.
#include "scripter/scripter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/services.h"
#include "gif/gif.h"
#include "scripter/script_run.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// A headless backend that keeps every tone it is given.
class ListeningBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void queueTones(std::span<const Tone> tones) override {
    heard.insert(heard.end(), tones.begin(), tones.end());
  }
  std::vector<Tone> heard;
};

// An afternoon in late 2026, as seconds since 1970.
constexpr int64_t kAfternoon = 1798724707;  // 2026-12-31 13:45:07

class ScripterTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fresh();
  }

  // Every table back to its start, the default pace and clock, for the next case of a table.
  static void fresh() {
    resetProgramState();
    setPacing(PacingSettings{});
    resetPacing();
  }

  // A script file: its count line, then its lines, with CR LF line ends.
  void writeScript(const std::string& name, const std::string& count,
                   const std::vector<std::string>& lines) {
    std::string text = count + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    writeFile(name, text);
  }

  // Runs t.run through the name prompt; `events` follow the typed name. Gives what the script
  // printed after the prompt line.
  std::string runScript(const std::string& count, const std::vector<std::string>& lines,
                        const std::string& events = {}) {
    writeScript("t.run", count, lines);
    useListeningEvents("type t\nkey enter\n" + events);
    EXPECT_EQ(run(runScripter), -1) << "the script should return, not wait for more input";
    return printedByScript();
  }

  static std::string printedByScript() {
    const std::string all = transcript();
    const std::string prompt = "Program To Run: t\n";
    const size_t at = all.rfind(prompt);
    return at == std::string::npos ? all : all.substr(at + prompt.size());
  }

  // The error number a run of t.run ends with, 0 when it ends without one.
  int errorOfScript(const std::string& count, const std::vector<std::string>& lines,
                    const std::string& events = {}) {
    writeScript("t.run", count, lines);
    useListeningEvents("type t\nkey enter\n" + events);
    return testing::errorRaisedBy([&] { run(runScripter); });
  }

  void useListeningEvents(const std::string& events) {
    EventFeed feed(parseEvents(events));
    feed.shotFolder = dir;
    listener = std::make_unique<ListeningBackend>(std::move(feed));
    setBackend(listener.get());
  }

  std::unique_ptr<ListeningBackend> listener;
};

struct LineCase {
  const char* what;
  std::vector<std::string> lines;
  std::string events;  // after the name
  std::string printed;
};

TEST_F(ScripterTest, CommandTableLinesToWhatIsPrinted) {
  const LineCase cases[] = {
      {"PRINT", {"PRINT \"Hello\""}, "", "Hello\n"},
      {"exactly 8 characters", {"PRINT \"\""}, "", "\n"},
      {"no closing quote", {"PRINT \"Hello"}, "", "Hell\n"},
      {"by position alone", {"PRINT Hello!"}, "", "ello\n"},
      {"a prefix: what follows the word does not matter", {"PRINT:\"ok\""}, "", "ok\n"},
      {"blanks are part of the line", {"PRINT \"  two  \"  "}, "", "  two  \" \n"},
      {"lower case", {"print \"Hello\""}, "", ""},
      {"a leading blank", {" PRINT \"Hello\""}, "", ""},
      {"an empty line", {"", "PRINT \"next\""}, "", "next\n"},
      {"an unknown word", {"HELLO", "PRINT \"next\""}, "", "next\n"},
      {"END with a blank", {"END ", "PRINT \"after\""}, "", "after\n"},
      {"END stops the run", {"PRINT \"a\"", "END", "PRINT \"b\""}, "", "a\n"},
      {"ENDING is no END", {"ENDING", "PRINT \"b\""}, "", "b\n"},
      {"PRINTVAR also passes the PRINT test", {"PRINTVAR"}, "", "\n\n"},
      {"PRINTVAR with a blank is a PRINT line", {"PRINTVAR "}, "", "R\n"},
      {"INPUT then PRINTVAR",
       {"INPUT \"Your name\"", "PRINTVAR"},
       "type Ann\nkey enter\n",
       "Your name? Ann\n\nAnn\n"},
      {"INPUT asks again while the answer is empty or blank",
       {"INPUT \"Name\""},
       "key enter\nkey space\nkey space\nkey enter\ntype Bo\nkey enter\n",
       "Name? \nName?   \nName? Bo\n"},
      {"INPUT keeps blanks inside, drops them outside",
       {"INPUT \"Name\"", "PRINT \"\"", "PRINTVAR"},
       "key space\ntype Ann Lee\nkey space\nkey enter\n",
       "Name?  Ann Lee \n\n\nAnn Lee\n"},
      {"a new answer replaces the old",
       {"INPUT \"A\"", "INPUT \"B\"", "PRINTVAR"},
       "type one\nkey enter\ntype two\nkey enter\n",
       "A? one\nB? two\n\ntwo\n"},
      {"TIME is no prefix", {"TIMES"}, "", ""},
      {"SLEEP is no prefix", {"SLEEPY", "PRINT \"x\""}, "", "x\n"},
      {"SLEEP waits for a key", {"SLEEP", "PRINT \"x\""}, "key q\n", "x\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    EXPECT_EQ(runScript(std::to_string(c.lines.size()), c.lines, c.events), c.printed);
  }
}

TEST_F(ScripterTest, TimeAndDateFollowTheClock) {
  setPacing(PacingSettings{kDefaultSpeed, false, kAfternoon});
  EXPECT_EQ(runScript("2", {"TIME", "DATE"}), "13:45:07\n12-31-2026\n");
}

TEST_F(ScripterTest, SleepHoldsTheRunUntilAKeyComes) {
  EXPECT_EQ(runScript("2", {"SLEEP", "PRINT \"woke\""}, "wait 3000\nkey space\n"), "woke\n");
  EXPECT_GE(clockSeconds(), 3.0);
}

TEST_F(ScripterTest, NameIsAskedAgainUntilItIsMoreThanTheExtension) {
  writeScript("demo.run", "1", {"PRINT \"demo.run ran\""});
  writeScript("demo.txt", "1", {"PRINT \"demo.txt ran\""});
  writeScript("plain", "1", {"PRINT \"plain ran\""});
  writeScript(".run", "1", {"PRINT \".run ran\""});
  std::filesystem::create_directory(dir / "sub.d");
  writeScript("sub.d/demo", "1", {"PRINT \"sub.d demo ran\""});
  struct Case {
    std::string events;
    int asked;  // how many times the version line and the prompt were shown
    std::string printed;
  };
  const Case cases[] = {
      {"type demo\nkey enter\n", 1, "demo.run ran\n"},
      {"type DEMO\nkey enter\n", 1, "demo.run ran\n"},
      {"type demo.txt\nkey enter\n", 1, "demo.txt ran\n"},
      {"type sub.d\\demo\nkey enter\n", 1, "sub.d demo ran\n"},  // a "." only in the folder
      {"key enter\ntype demo\nkey enter\n", 2, "demo.run ran\n"},
      {"key space\nkey space\nkey enter\ntype demo\nkey enter\n", 2, "demo.run ran\n"},
      {"type .run\nkey enter\nkey enter\ntype demo\nkey enter\n", 3, "demo.run ran\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    resetProgramState();
    useListeningEvents(c.events);
    EXPECT_EQ(run(runScripter), -1);
    const std::string all = transcript();
    size_t asked = 0;
    for (size_t at = all.find("ZAVO Scripter Version 1.0\nProgram To Run: ");
         at != std::string::npos; at = all.find("ZAVO Scripter Version 1.0", at + 1)) {
      ++asked;
    }
    EXPECT_EQ(asked, static_cast<size_t>(c.asked)) << all;
    EXPECT_EQ(all.substr(all.rfind('\n', all.size() - 2) + 1), c.printed) << all;
  }
  // "plain" has no "." so it is looked for as plain.run, which is not there.
  resetProgramState();
  useListeningEvents("type plain\nkey enter\n");
  const int number = testing::errorRaisedBy([&] { run(runScripter); });
  EXPECT_EQ(number, kFileNotFound);
}

TEST_F(ScripterTest, NameAskedAgainStartsOnAClearedScreen) {
  writeScript("demo.run", "0", {});
  useListeningEvents("key enter\ntype demo\nkey enter\n");
  ASSERT_EQ(run(runScripter), -1);
  // The second version line stands in row 1 again and its prompt in row 2, so the answer's
  // Enter leaves the cursor in row 3 (without the clearing it would be row 5).
  EXPECT_EQ(Vga.cursorRow, 3);
}

TEST_F(ScripterTest, TheCountIsReadOnceAndRunsItsWholePart) {
  const std::vector<std::string> three = {"PRINT \"1\"", "PRINT \"2\"", "PRINT \"3\""};
  struct Case {
    std::string count;
    std::string printed;
  };
  const Case cases[] = {
      {"0", ""},
      {"-2", ""},
      {"0.5", ""},
      {"2.5", "1\n2\n"},
      {"1.99", "1\n"},
      {"2", "1\n2\n"},
      {"  3  ", "1\n2\n3\n"},
      {"3", "1\n2\n3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    fresh();
    EXPECT_EQ(runScript(c.count, three), c.printed);
  }
}

// A line as long as the Scripter's strings hold runs; one byte longer is no line it can run,
// and is passed over as it is read, never held whole: the lines after it run as ever. A count
// field of any length reads as its number.
TEST_F(ScripterTest, ALineLongerThanAStringHoldsIsPassedOver) {
  const std::string longest = "PRINT \"" + std::string(32767 - 8, 'x') + "\"";
  ASSERT_EQ(longest.size(), 32767u);
  EXPECT_EQ(runScript("2", {longest, "PRINT \"after\""}),
            std::string(32767 - 8, 'x') + "\nafter\n");
  fresh();
  const std::string tooLong = "PRINT \"" + std::string(32768 - 8, 'x') + "\"";
  EXPECT_EQ(runScript("3", {tooLong, "PRINT \"after\"", "END"}), "after\n");
  fresh();
  EXPECT_EQ(runScript(std::string(100000, '0') + "1", {"PRINT \"one\"", "PRINT \"two\""}), "one\n");
}

TEST_F(ScripterTest, ACountPastTheLastLineRunsTheLinesThenFails) {
  EXPECT_EQ(errorOfScript("4", {"PRINT \"a\"", "PRINT \"b\""}), kInputPastEndOfFile);
  EXPECT_EQ(printedByScript(), "a\nb\n");
  // The run ended by an error leaves its script channel open for the desktop redraw to close.
  const int number = testing::errorRaisedBy([&] { openFile("t.run", FileMode::input, 2); });
  EXPECT_EQ(number, kFileAlreadyOpen);
}

// The script is read as its lines are run: what follows the counted lines is never read, even
// 16 GB of it (a sparse file, which costs the disk nothing), and a pipe in a script's place is
// refused at once rather than waited for.
TEST_F(ScripterTest, TheScriptIsReadAsItRuns) {
  writeScript("t.run", "2", {"PRINT \"a\"", "PRINT \"b\""});
  std::filesystem::resize_file(dir / "t.run", 16ull << 30);
  useListeningEvents("type t\nkey enter\n");
  EXPECT_EQ(run(runScripter), -1);
  EXPECT_EQ(printedByScript(), "a\nb\n");

  fresh();
  std::filesystem::remove(dir / "t.run");
  ASSERT_EQ(::mkfifo((dir / "t.run").c_str(), 0600), 0);
  useListeningEvents("type t\nkey enter\n");
  EXPECT_EQ(testing::errorRaisedBy([&] { run(runScripter); }), kPathFileAccessError);
}

TEST_F(ScripterTest, TheEndOfARunClosesEveryChannel) {
  writeFile("other.txt", "x\r\n");
  EXPECT_EQ(runScript("1", {"PUTVAR \"out.txt\""}), "");
  openFile("t.run", FileMode::input, 2);  // would be "File already open" if left open
  openFile("other.txt", FileMode::input, 3);
  closeAllFiles();
  // And END closes them too.
  EXPECT_EQ(runScript("2", {"END", "PRINT \"no\""}), "");
  openFile("t.run", FileMode::input, 2);
  closeAllFiles();
}

TEST_F(ScripterTest, EachFailureEndsTheRunAtItsLine) {
  struct Case {
    std::vector<std::string> lines;
    int number;
  };
  const Case cases[] = {
      {{"PRINT"}, kIllegalFunctionCall},
      {{"PRINT \""}, kIllegalFunctionCall},
      {{"INPUT"}, kIllegalFunctionCall},
      {{"PLAY \""}, kIllegalFunctionCall},
      {{"KILL \""}, kIllegalFunctionCall},
      {{"PUTVAR \""}, kIllegalFunctionCall},
      {{"PUTVARS\""}, kIllegalFunctionCall},
      {{"GIFLOAD \""}, kIllegalFunctionCall},
      {{"KILL \"none.txt\""}, kFileNotFound},
      {{"KILL \"*.BAK\""}, kFileNotFound},
      {{"PUTVAR \"nodir\\x.txt\""}, kPathNotFound},
      {{"PLAY \"Q\""}, kIllegalFunctionCall},
      {{"SCREEN 7"}, kIllegalFunctionCall},
      {{"SCREEN", "PSET (1, 1), 2"}, kIllegalFunctionCall},  // mode 0 has no pixels
      {{"MELT", "MELT"}, kDuplicateDefinition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    fresh();
    std::vector<std::string> lines = {"PRINT \"before\""};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("PRINT \"after\"");
    EXPECT_EQ(errorOfScript(std::to_string(lines.size()), lines), c.number);
    EXPECT_EQ(printedByScript(), "before\n");
  }
  fresh();
  useListeningEvents("type missing\nkey enter\n");
  const int number = testing::errorRaisedBy([&] { run(runScripter); });
  EXPECT_EQ(number, kFileNotFound);
}

TEST_F(ScripterTest, PutvarWritesExactlyOneLine) {
  runScript("1", {"PUTVAR \"empty.txt\""});
  EXPECT_EQ(readFile("empty.txt"), "\r\n") << "an empty variable before any INPUT";

  writeFile("name.txt", "an older, longer text\r\nover two lines\r\n");
  runScript("3", {"INPUT \"Name\"", "PUTVAR \"name.txt\"", "PUTVAR \"copy.txt"},
            "type Ann Lee\nkey enter\n");
  EXPECT_EQ(readFile("name.txt"), "Ann Lee\r\n");
  EXPECT_EQ(readFile("copy.tx"), "Ann Lee\r\n") << "no closing quote: the last character goes";

  runScript("4", {"INPUT \"A\"", "PUTVAR \"v.txt\"", "INPUT \"B\"", "PUTVAR \"v.txt\""},
            "type first\nkey enter\ntype second\nkey enter\n");
  EXPECT_EQ(readFile("v.txt"), "second\r\n");
}

TEST_F(ScripterTest, KillDeletesWhatItsPatternMatches) {
  writeFile("ONE.BAK", "1");
  writeFile("two.bak", "2");
  writeFile("keep.txt", "3");
  std::filesystem::create_directory(dir / "old");
  writeFile("old/x.tmp", "4");
  runScript("2", {"KILL \"*.bak\"", "KILL \"old\\x.tmp\""});
  EXPECT_FALSE(fileExists("ONE.BAK"));
  EXPECT_FALSE(fileExists("two.bak"));
  EXPECT_FALSE(fileExists("old/x.tmp"));
  EXPECT_TRUE(fileExists("keep.txt"));
  EXPECT_TRUE(fileExists("old"));

  // The wildcard rule of every command: nothing after a "*" in its part counts.
  writeFile("A.TXT", "a");
  writeFile("AXYZ.TXT", "a");
  writeFile("XAB.TXT", "x");
  runScript("1", {"KILL \"a*b.txt\""});
  EXPECT_FALSE(fileExists("A.TXT"));
  EXPECT_FALSE(fileExists("AXYZ.TXT"));
  EXPECT_TRUE(fileExists("XAB.TXT"));
  EXPECT_TRUE(fileExists("keep.txt"));
}

TEST_F(ScripterTest, ClsClearsTheWholeScreenAndTextStartsAtTheTop) {
  runScript("5", {"PRINT \"one\"", "PRINT \"two\"", "CLS", "PRINT \"three\"", "PRINT \"\""});
  EXPECT_EQ(Vga.cursorRow, 3);
  EXPECT_EQ(Vga.cursorColumn, 1);
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lit += pixel(x, y) != 0;
  }
  int litInRowOne = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 640; ++x) litInRowOne += pixel(x, y) != 0;
  }
  EXPECT_GT(litInRowOne, 0) << "\"three\" in row 1";
  EXPECT_EQ(lit, litInRowOne) << "nothing else is left on the screen";
}

TEST_F(ScripterTest, ScreenShortensTheLineForTheLaterTests) {
  struct Case {
    const char* line;
    int mode;
    const char* rest;
  };
  const Case cases[] = {
      {"SCREEN 13", 13, "13"},   {"SCREEN 12.4", 12, "12.4"},
      {"SCREEN  13", 13, " 13"},  // position 8 is the second blank
      {"SCREEN", 0, ""},         {"SCREENx13", 13, "13"},
  };
  ScriptRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    resetVga();
    run.currentLine = c.line;
    EXPECT_TRUE(runCommandLine(run));
    EXPECT_EQ(Vga.mode, c.mode);
    EXPECT_EQ(run.currentLine, c.rest);
  }
  // "SCREEN PSET ..." leaves a line that the PSET test does see: it runs in mode 0 and fails.
  run.currentLine = "SCREEN PSET (1, 1), 4";
  const int number = testing::errorRaisedBy([&] { runCommandLine(run); });
  EXPECT_EQ(Vga.mode, 0);
  EXPECT_EQ(number, kIllegalFunctionCall);
}

TEST_F(ScripterTest, GifloadShowsThePictureAndTheScriptGoesOnInMode13) {
  copySample("bars.gif");
  showGifPicture("bars.gif");
  const std::vector<uint8_t> shown(Vga.pixels, Vga.pixels + 320 * 200);

  fresh();
  copySample("bars.gif");
  // Positions 10 to the next-to-last: the name between the quotes, ".gif" added by the decoder.
  EXPECT_EQ(runScript("2", {"GIFLOAD \"bars\"", "PSET (300, 190), 7"}), "");
  EXPECT_EQ(Vga.mode, 13);
  EXPECT_EQ(pixel(300, 190), 7);
  Vga.pixels[190 * 320 + 300] = shown[190 * 320 + 300];
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), Vga.pixels));
}

TEST_F(ScripterTest, EachRunHasAMeltOfItsOwn) {
  // The MeltBuffer goes with the run that made it, so the next run's MELT is its first.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(errorOfScript("2", {"SCREEN 13", "MELT"}), 0);
  }
}

TEST_F(ScripterTest, BeepSoundsTheSpeaker) {
  runScript("1", {"BEEP"});
  ASSERT_FALSE(listener->heard.empty());
  EXPECT_EQ(listener->heard.front().frequency, 800);
  double seconds = 0;
  for (const Tone& tone : listener->heard) seconds += tone.seconds;
  EXPECT_DOUBLE_EQ(seconds, 0.25);
}

TEST_F(ScripterTest, PlayHandsItsTextToTheMusic) {
  // Positions 7 to the next-to-last are the tune; the music settings carry from one PLAY to
  // the next, so the second line plays in octave 1 and at the faster tempo.
  runScript("2", {"PLAY \"T180 O1 C8 E8\"", "PLAY \"G\""});
  const std::vector<Tone> fromScript = listener->heard;
  ASSERT_FALSE(fromScript.empty());

  fresh();
  useListeningEvents("");
  playMusic("T180 O1 C8 E8");
  playMusic("G");
  ASSERT_EQ(fromScript.size(), listener->heard.size());
  for (size_t i = 0; i < fromScript.size(); ++i) {
    EXPECT_EQ(fromScript[i].frequency, listener->heard[i].frequency) << i;
    EXPECT_EQ(fromScript[i].seconds, listener->heard[i].seconds) << i;
  }
  // An empty tune plays nothing.
  runScript("1", {"PLAY \"\""});
  EXPECT_TRUE(listener->heard.empty());
}

}  // namespace
}  // namespace zavo
