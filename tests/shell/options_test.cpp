// The command line over the config file: what each gives, and the config file's bad lines
// named by file and line.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace zavo {
namespace {

class OptionsTest : public testing::ProgramTest {
 protected:
  // The options of a command line, with the user's config file `user.ini` of the working folder
  // (absent unless written).
  CommandLine read(const std::vector<std::string>& args) {
    return readCommandLine(args, dir / "user.ini");
  }
};

TEST_F(OptionsTest, TheCommandLineWinsOverTheConfigFile) {
  writeFile("user.ini",
            "# mine\n; also a comment\nscale = 3\nspeed = 5000\nfullscreen = yes\n"
            "contact = \"me at example.org\"\ndrive = [\"A=one\", 'B=two']\nscrollback = 500\n"
            "alternate-scroll = false\n");
  CommandLine line = read({"--headless"});
  ASSERT_FALSE(line.end) << line.text;
  EXPECT_EQ(line.options.scale, 3);
  EXPECT_EQ(line.options.scrollback, 500);
  EXPECT_FALSE(line.options.alternateScroll);
  EXPECT_EQ(line.options.speed, "5000");
  EXPECT_TRUE(line.options.fullscreen);
  EXPECT_EQ(line.options.contact, "me at example.org");
  EXPECT_EQ(line.options.drives, (std::vector<std::string>{"A=one", "B=two"}));

  line = read({"--scale", "2", "--speed", "max", "--contact", "you", "--drive", "C=three",
               "--scrollback", "0", "--alternate-scroll"});
  ASSERT_FALSE(line.end) << line.text;
  EXPECT_TRUE(line.options.alternateScroll);
  EXPECT_EQ(line.options.scale, 2);
  EXPECT_EQ(line.options.scrollback, 0);
  EXPECT_EQ(line.options.speed, "max");
  EXPECT_EQ(line.options.contact, "you");
  EXPECT_EQ(line.options.drives, std::vector<std::string>{"C=three"});

  // Another file named on the command line is read instead of the user's.
  writeFile("other.ini", "integer-scaling = on\n");
  line = read({"--config", (dir / "other.ini").string()});
  ASSERT_FALSE(line.end) << line.text;
  EXPECT_TRUE(line.options.integerScaling);
  EXPECT_EQ(line.options.scale, 0);
  EXPECT_FALSE(line.options.fullscreen);
  EXPECT_EQ(line.options.scrollback, kDefaultScrollbackLines);
  EXPECT_TRUE(line.options.alternateScroll);
  EXPECT_FALSE(read({"--no-alternate-scroll"}).options.alternateScroll);
}

// What an editor may leave in the file, and the values a user may need: a byte-order mark, a
// list over several lines, a '#' within a value, a name with both quote kinds in backticks.
// And what --write-config prints of them reads back the same.
TEST_F(OptionsTest, ConfigFilesAsEditorsAndUsersWriteThem) {
  struct Case {
    const char* what;
    const char* file;
    std::string contact;
    std::vector<std::string> drives;
  } cases[] = {
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "contact = \"bom\"\n",
       "bom",
       {}},
      {"drive lines add up",
       "drive = \"A=one\"\n# and\ndrive = [\"B=two\", 'C=three']\n",
       "",
       {"A=one", "B=two", "C=three"}},
      {"a '#' within a value", "contact = \"desk #4\"\ndrive = \"A=a#b\"\n", "desk #4", {"A=a#b"}},
      {"both quote kinds",
       "contact = `it's \"me\"`\ndrive = `A=/media/it's \"x\"`\n",
       "it's \"me\"",
       {"A=/media/it's \"x\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("user.ini", c.file);
    CommandLine line = read({});
    ASSERT_FALSE(line.end) << line.text;
    EXPECT_EQ(line.options.contact, c.contact);
    EXPECT_EQ(line.options.drives, c.drives);

    line = read({"--write-config"});
    ASSERT_EQ(line.end, 0) << line.text;
    writeFile("user.ini", line.text);
    const CommandLine again = read({});
    ASSERT_FALSE(again.end) << again.text << "\n" << line.text;
    EXPECT_EQ(again.options.drives, c.drives) << line.text;
    if (!c.contact.empty()) {
      EXPECT_EQ(again.options.contact, c.contact) << line.text;
    }
  }
}

TEST_F(OptionsTest, ABadConfigLineIsNamedByFileAndLine) {
  struct Case {
    const char* file;
    const char* problem;
  } cases[] = {
      // Blanks are looked at before the name, and a list's items one by one.
      {"drive = A=/my folder\n", "line 1: drive: a value with blanks wants double quotes"},
      {"\nbogus = a b\n", "line 2: bogus: a value with blanks wants double quotes"},
      {"drive = [\"A=x\", \"Q\"]\n", "line 1: drive wants L=DIR"},
      {"drive = Q\n", "line 1: drive wants L=DIR or [\"L=DIR\", ...]"},
      {"scale = 01\n", "line 1: scale wants 1 to 8"},
      {"speed = 0\n", "line 1: speed wants a number from 1 to 1000000000, or max"},
      {"scrollback = -1\n", "line 1: scrollback wants 0 to 1000000 lines"},
      {"scrollback = 1000001\n", "line 1: scrollback wants 0 to 1000000 lines"},
      {"integer-scaling = 2\n", "line 1: integer-scaling wants true or false"},
      // Only what the config file may keep is a setting: the names are those, and no others.
      {"config = x.ini\n",
       "line 1: unknown setting \"config\" (settings: speed, drive, contact, scale, scrollback, "
       "alternate-scroll, fullscreen, integer-scaling, volume, mute, pause-on-focus-loss, "
       "screenshot-dir, "
       "screenshot-scale)"},
      {"volume = 101\n", "line 1: volume wants 0 to 100"},
      {"mute = maybe\n", "line 1: mute wants true or false"},
      {"screenshot-scale = 9\n", "line 1: screenshot-scale wants 1 to 8"},
      {"version = 1\n", "line 1: unknown setting \"version\""},
      {"events = e.txt\n", "line 1: unknown setting \"events\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile("user.ini", c.file);
    const CommandLine line = read({"--headless"});
    EXPECT_EQ(line.end, kUsageError);
    EXPECT_EQ(line.text.find((dir / "user.ini").string() + " " + c.problem), 0u) << line.text;
  }
}

// The checks of config file values do not reach the command line, whose values are checked
// when the run takes them, with messages of their own.
TEST_F(OptionsTest, CommandLineValuesAreCheckedWhereTheRunTakesThem) {
  const CommandLine line = read({"--speed", "fast", "--drive", "Q", "--clock", "someday"});
  ASSERT_FALSE(line.end) << line.text;
  EXPECT_EQ(line.options.drives, std::vector<std::string>{"Q"});
  EXPECT_FALSE(isDriveMapping("Q"));

  PacingSettings pace;
  EXPECT_EQ(pacingOf(line.options, pace),
            "--speed wants a number from 1 to 1000000000, or max, not \"fast\"");
  Options options = line.options;
  options.speed = "max";
  EXPECT_EQ(pacingOf(options, pace), "--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"someday\"");
  options.clock = "2001-02-03 04:05:06";
  options.speed = "1234";
  options.recordPath = "session.events";
  pace = PacingSettings{};
  ASSERT_EQ(pacingOf(options, pace), std::nullopt);
  EXPECT_EQ(pace.speed, 1234);
  EXPECT_EQ(pace.clockStart, 981173106);
  EXPECT_TRUE(pace.emulatedClock) << "a recording in a window runs on the emulated clock";
}

TEST_F(OptionsTest, HelpVersionAndTheSettingsEndAtOnce) {
  CommandLine line = read({"--version"});
  EXPECT_EQ(line.end, 0);
  EXPECT_EQ(line.text, "zavo " ZAVO_VERSION "\n");

  writeFile("user.ini", "scale = 4\n");
  line = read({"--write-config", "--speed", "max"});
  EXPECT_EQ(line.end, 0);
  EXPECT_NE(line.text.find("\nscale=4\n"), std::string::npos) << line.text;
  EXPECT_NE(line.text.find("\nspeed=max\n"), std::string::npos) << line.text;

  line = read({"--bogus"});
  EXPECT_EQ(line.end, kUsageError);
  EXPECT_NE(line.text.find("--bogus"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace zavo
