// The zavo command run headless on events files, as users and scripts run it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/zavo_command.h"

namespace zavo {
namespace {

// One run covers both screen modes: the first shot falls while the splash is up, the second after
// the 4000 ms that start-up is given.
TEST_F(ZavoCommand, StartsToTheDesktopAndShowsIt) {
  ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                 "wait 100\nshot splash.png\n"
                 "wait 4000\nmove 600 400\n"
                 "shot desktop.png\n"),
            2)
      << readFile("stderr.txt");
  // Eleven characters and the line end make 12, so this is the transcript's whole first line.
  EXPECT_EQ(readFile("transcript.txt").substr(0, 12), "Starting...\n");

  testing::PngPicture splash = testing::readPng(dir / "splash.png");
  EXPECT_EQ(splash.width, 320) << "the splash picture is on the 320x200 screen";
  EXPECT_EQ(splash.height, 200);

  testing::PngPicture desktop = testing::readPng(dir / "desktop.png");
  // Fatal, unlike the splash checks, because pixels as far out as x 600 are read next.
  ASSERT_EQ(desktop.width, 640);
  ASSERT_EQ(desktop.height, 480);
  EXPECT_EQ(desktop.at(600, 8), 0xAAAAAAu) << "the menu bar is light grey";
  EXPECT_EQ(desktop.at(300, 444), 0xAAAAAAu) << "the grey line near the bottom";
  EXPECT_EQ(desktop.at(300, 445), 0xFFFFFFu) << "and the white one under it";
}

TEST_F(ZavoCommand, ExitEntryEndsWithStatusZero) {
  // The first click opens the File menu and the second picks its entry at y 127. The program then
  // ends by itself, which gives 0; running out of events would give 2.
  EXPECT_EQ(zavo("--headless", "wait 4000\nclick 15 8\nclick 20 127\n"), 0)
      << readFile("stderr.txt");
}

TEST_F(ZavoCommand, BadCommandLinesAreUsageErrors) {
  // `message` is the part of the error that must appear, which tells one usage error from another
  // since all share a status. Ranges are tried from both sides: scale 0 and 9 around 1 to 8, speed
  // 0 and 1e11 around 1 to 1000000000. The dates have valid digits but name days that do not
  // exist, as 2001 is no leap year.
  struct Case {
    const char* options;
    const char* events;
    const char* message;
  } cases[] = {
      {"--headless --bogus", "", "bogus"},
      {"--headless --speed slow", "", "--speed"},
      {"--headless --clock yesterday", "", "--clock"},
      {"--headless --drive Q", "wait 1\n", "--drive"},
      {"--headless", "move 1 2\nfly away\n", "line 2"},
      // A shot that could never be saved is refused before the run, not after it.
      {"--headless", "wait 100\nshot missing/a.png\n", "line 2: no folder missing"},
      // An unknown key lists the names there are.
      {"--headless", "key florp\n", "line 1: unknown key \"florp\"; keys are"},
      {"--headless", "key ctrl+\n", "enter esc backspace"},
      {"--headless", "key alt+ctrl+x\n", "line 1"},
      {"--headless", "wait 1\nclock 2000-01-01 00:00:00\n", "line 2: clock only before"},
      {"--headless", "clock 2000-13-01 00:00:00\n", "line 1: clock wants"},
      {"--headless --scale 0", "", "--scale"},
      {"--headless --scale -2", "", "--scale"},
      {"--headless --scale 9", "", "--scale"},
      {"--headless --speed 1e11", "", "--speed wants a number from 1 to 1000000000"},
      {"--headless --speed 100000000000", "", "--speed"},
      {"--headless --speed 0", "", "--speed"},
      {"--headless --clock '2000-02-31 00:00:00'", "", "--clock"},
      {"--headless --clock '2001-02-29 00:00:00'", "", "--clock"},
      {"--headless --events ''", "", "--events needs a file name"},
      {"--headless --events work", "", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // 64 is the conventional exit status for a usage error, distinct from 2, with which a finished
    // events file ends.
    EXPECT_EQ(zavo(c.options, c.events), 64);
    const std::string error = readFile("stderr.txt");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Exactly one line end, so neither a usage text nor a second message may follow the error.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line: " << error;
  }
  // The events file is named in the options and no events text is passed, so the run has to meet a
  // file that is not there.
  EXPECT_EQ(zavo("--headless --events missing.txt", "", true), 64);
}

TEST_F(ZavoCommand, KeyNamesInAnyCaseWithAliasesAndModifiers) {
  // The Text Viewer's prompt echoes what it gets: ctrl+ and alt+ keys are not echoed, Enter
  // ends the line, Esc clears it.
  EXPECT_EQ(zavo("--headless --transcript t.txt",
                 "wait 4000\nclick 15 8\nclick 20 107\nwait 500\n"
                 "key N\nkey shift+o\nkey ESCAPE\nkey x\nkey Ctrl+C\nkey alt+x\nkey SPACE\n"
                 "key Return\nwait 500\n"),
            2)
      << readFile("stderr.txt");
  // "N" comes from a capital letter and "O" from shift+o. Both are echoed before ESCAPE clears the
  // line, and the transcript keeps what was printed.
  EXPECT_NE(readFile("t.txt").find("File To View? NO"), std::string::npos) << readFile("t.txt");
}

TEST_F(ZavoCommand, HelpListsKeysEventLinesAndTheConfigFile) {
  // A made-up config home makes the path in the help predictable, whatever the user running the
  // test has set.
  const std::string command = std::string("XDG_CONFIG_HOME=/nowhere/cfg '") + ZAVO_EXE +
                              "' --help >stdout.txt 2>stderr.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string help = readFile("stdout.txt");
  // Each string is looked for separately, so the help may be reordered or reworded around them.
  for (const char* part :
       {"F12", "Alt+Enter", "Ctrl+C", "move X Y", "key NAME", "type TEXT", "wait MS", "shot FILE",
        "poll N", "wheel shift N", "paste TEXT", "Shift+PgUp", "/nowhere/cfg/zavo/zavo.ini",
        "--record", "--init", "--write-config", "3 a --transcript"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

TEST_F(ZavoCommand, LeapDaysAndTheFastestSpeedAreAccepted) {
  // The accepting side of the limits in the usage test: 2000 is divisible by 400 and so has a 29
  // February, and 1000000000 is the highest speed taken.
  EXPECT_EQ(zavo("--headless --clock '2000-02-29 23:59:59' --speed 1000000000", "wait 10\n"), 2)
      << readFile("stderr.txt");
}

TEST_F(ZavoCommand, AnOutputThatCouldNotBeWrittenWholeEndsWithStatusThree) {
  // `/dev/full` opens normally and then fails each write with "no space left". The error can
  // therefore only be noticed while writing or closing, not when the output is opened.
  struct Case {
    const char* option;
    const char* what;
  } cases[] = {
      {"--transcript /dev/full", "the transcript /dev/full could not be written completely"},
      {"--wav /dev/full", "the WAV file /dev/full could not be written completely"},
      {"--record /dev/full", "the recording /dev/full could not be written completely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // The events reach the desktop and open a menu, so the run has something to output before it
    // ends.
    EXPECT_EQ(zavo(std::string("--headless ") + c.option, "wait 4000\nclick 15 8\n"), 3);
    EXPECT_NE(readFile("stderr.txt").find(c.what), std::string::npos) << readFile("stderr.txt");
  }
}

// The program's own end over a picture it cannot show is kept, and said on standard error.
TEST_F(ZavoCommand, AFolderWithoutColourFileStartsButSaysHowToStart) {
  std::filesystem::create_directory(dir / "empty");
  // `false` keeps the run out of the sample folder, so `--dir empty` decides what the program
  // finds. Status 4 marks a program that ended over a picture it could not show.
  EXPECT_EQ(zavo("--headless --dir empty", "wait 4000\n", false), 4);
  const std::string error = readFile("stderr.txt");
  EXPECT_NE(error.find("empty has no zavo.dat"), std::string::npos) << error;
  EXPECT_NE(error.find("--init"), std::string::npos) << error;
  EXPECT_NE(error.find("tools/run.sh"), std::string::npos) << error;
  EXPECT_NE(error.find("the picture zavo.gif, which it cannot show: Not a GIF87a file."),
            std::string::npos)
      << error;
}

// Whatever the host refuses, the run ends with a status and one line that says why; never
// with an abort.
TEST_F(ZavoCommand, EveryEndSaysWhy) {
  std::filesystem::create_directory(dir / "sub");
  // A folder with a picture's name: the shot's parent exists, so only a check of the target itself
  // can refuse it.
  std::filesystem::create_directory(dir / "sub.png");
  std::filesystem::create_directory(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  // The link points to its own name, so resolving it fails with "too many levels of symbolic
  // links".
  std::filesystem::create_directory_symlink("loop", dir / "loop");
  writeFile("plain.txt", "");
  std::filesystem::create_directory(dir / "nogif");
  // Only the colour file is copied, so start-up gets past `zavo.dat` and fails on the absent
  // picture.
  std::filesystem::copy_file(dir / "work" / "zavo.dat", dir / "nogif" / "zavo.dat");
  // Root may enter any folder: the refusal needs a user who may not.
  const std::string nobody =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // 5000 characters exceed both the 255 allowed for one name and the 4096 for a whole path on
  // Linux.
  const std::string longName(5000, 'x');
  // The statuses separate the stages: 64 for what is refused before the run, 3 for an output that
  // cannot be opened, 4 for the program's own end over a picture. `wrapper` is shell text put
  // before the command; one of them removes the folder it has just entered, so zavo starts in a
  // folder that no longer exists. The message for `/proc` stops at the colon, leaving the system's
  // reason open.
  struct Case {
    std::string options, events, wrapper;
    bool inWork;
    int status;
    std::string message;
  } cases[] = {
      {"--headless", "", "", true, 64, "--headless wants --events FILE"},
      {"--headless --drive A=loop", "wait 1\n", "", true, 64,
       "--drive A=loop: Too many levels of symbolic links"},
      {"--headless --drive A=" + longName, "wait 1\n", "", true, 64, "File name too long"},
      {"--headless --drive A=plain.txt", "wait 1\n", "", true, 64, "A=plain.txt: not a folder"},
      {"--headless --dir nothere", "wait 1\n", "", false, 64,
       "--dir nothere: No such file or directory"},
      {"--headless --dir plain.txt", "wait 1\n", "", false, 64, "--dir plain.txt: Not a directory"},
      {"--headless --dir locked", "wait 1\n", nobody, false, 64, "--dir locked: Permission denied"},
      {"--headless", "wait 1\n", "mkdir gone && cd gone && rmdir ../gone && ", true, 64,
       "the folder zavo was started in is gone (No such file or directory)"},
      {"--headless", "wait 100\nshot sub.png\n", "", true, 64,
       "events line 2: shot sub.png is a folder"},
      {"--headless", "shot loop/a.png\n", "", true, 64,
       "events line 1: no folder loop for shot loop/a.png (Too many levels of symbolic links)"},
      {"--headless", "shot " + longName + "/a.png\n", "", true, 64, "(File name too long)"},
      {"--headless --transcript sub/none/t.txt", "wait 1\n", "", true, 3,
       "cannot write transcript sub/none/t.txt: No such file or directory"},
      {"--headless --wav sub/none/t.wav", "wait 1\n", "", true, 3,
       "cannot write WAV file sub/none/t.wav: No such file or directory"},
      {"--headless --record /proc/r.events", "wait 1\n", "", true, 3,
       "cannot write recording /proc/r.events: "},
      {"--headless --dir nogif", "wait 4000\n", "", false, 4,
       "the program ended over the picture zavo.gif, which it cannot show"},
  };
  for (const Case& c : cases) {
    // Shortened because two cases carry the 5000-character name.
    SCOPED_TRACE(c.options.substr(0, 80) + " / " + c.events.substr(0, 40));
    // Set for each case, also when empty, so that the prefix of the case before does not carry
    // over.
    wrapper = c.wrapper;
    EXPECT_EQ(zavo(c.options, c.events, c.inWork), c.status);
    const std::string error = readFile("stderr.txt");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The folder without zavo.dat says so as well.
    if (c.status != 4) {
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
  }
}

// A shot that fails while the program runs costs that picture: the run goes on to its end,
// the other outputs whole, and ends with status 3 naming the file.
TEST_F(ZavoCommand, AShotThatCannotBeSavedCostsThePictureNotTheRun) {
  // `/proc` exists, so the check made before the run lets the shot through, but no file can be
  // created there. The failure thus comes while the program runs, unlike a shot into a missing
  // folder, which is refused at the start.
  EXPECT_EQ(zavo("--headless --transcript t.txt --record r.txt",
                 "wait 100\nshot /proc/zavo-shot.png\nwait 4000\nshot after.png\n"),
            3);
  const std::string error = readFile("stderr.txt");
  EXPECT_NE(error.find("events line 2: cannot write screenshot /proc/zavo-shot.png: "),
            std::string::npos)
      << error;
  // The failed shot is the only thing reported; the outputs that worked add no lines.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_EQ(testing::readPng(dir / "after.png").width, 640) << "the run went on";
  EXPECT_EQ(readFile("t.txt").substr(0, 12), "Starting...\n");
  const std::string recording = readFile("r.txt");
  EXPECT_NE(recording.find("shot after.png\n"), std::string::npos) << recording;
  // The recording leaves out the failed shot, so replaying it does not meet the same error again.
  EXPECT_EQ(recording.find("zavo-shot"), std::string::npos) << "only the shots saved";
}

// The config file: what --write-config prints is what the run uses.
TEST_F(ZavoCommand, ConfigFileIsReadAndTheCommandLineWins) {
  std::filesystem::create_directories(dir / "config" / "zavo");
  // The file mixes a comment, a bare number, a quoted string, a boolean and a list, and puts
  // blanks around the equals signs. `--write-config` prints the same settings without those
  // blanks, hence "scale=3" below.
  writeFile("config/zavo/zavo.ini",
            "# mine\nscale = 3\ncontact = \"me@example.org\"\nfullscreen = true\n"
            "drive = [\"A=work\"]\n");
  // Set in front of each command, so the config file of the user running the tests plays no part.
  const std::string env = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' ";
  // The default file is found through XDG_CONFIG_HOME.
  const auto withConfig = [&](const std::string& options) {
    const std::string command = env + "'" + ZAVO_EXE + "' " + options + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    // `std::system` returns a wait status, not an exit status. A command ended by a signal gives
    // -1, which matches none of the expected values.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(withConfig("--write-config"), 0) << readFile("stderr.txt");
  std::string written = readFile("stdout.txt");
  EXPECT_NE(written.find("scale=3\n"), std::string::npos) << written;
  EXPECT_NE(written.find("contact=\"me@example.org\""), std::string::npos) << written;
  EXPECT_NE(written.find("fullscreen=true"), std::string::npos) << written;
  EXPECT_NE(written.find("drive=[\"A=work\"]"), std::string::npos) << written;

  // The file says 3 and another contact, so seeing 2 and the new contact shows that the options
  // override it.
  ASSERT_EQ(withConfig("--write-config --scale 2 --contact you@example.org"), 0);
  written = readFile("stdout.txt");
  EXPECT_NE(written.find("scale=2\n"), std::string::npos) << written;
  EXPECT_NE(written.find("contact=\"you@example.org\""), std::string::npos) << written;

  // What --write-config prints reads back as the same settings.
  writeFile("printed.ini", written);
  // `written` holds the overridden values, which differ from the default file's. Equal output
  // therefore shows both that the format reads back and that the default file did not mix in.
  ASSERT_EQ(withConfig("--config printed.ini --write-config"), 0) << readFile("stderr.txt");
  EXPECT_EQ(readFile("stdout.txt"), written);

  // --config names another file, and the default one is then not read.
  writeFile("other.ini", "speed = max\n");
  ASSERT_EQ(withConfig("--config other.ini --write-config"), 0) << readFile("stderr.txt");
  written = readFile("stdout.txt");
  EXPECT_NE(written.find("speed=max"), std::string::npos) << written;
  EXPECT_EQ(written.find("me@example.org"), std::string::npos) << written;

  // The run takes the contact address from the file: the welcome window shows it.
  writeFile("events.txt", "wait 4000\nshot plain.png\n");
  // `other.ini` sets no contact, so this picture shows the welcome window without one from a file.
  // The events file is then rewritten to give the second picture its own name.
  ASSERT_EQ(withConfig("--headless --config other.ini --dir work --events events.txt"), 2);
  writeFile("mine.ini", "contact = \"someone.else@example.org\"\n");
  writeFile("events.txt", "wait 4000\nshot mine.png\n");
  ASSERT_EQ(withConfig("--headless --config mine.ini --dir work --events events.txt"), 2);
  EXPECT_NE(readFile("plain.png"), readFile("mine.png"));
}

TEST_F(ZavoCommand, ABadConfigLineIsAUsageErrorNamingIt) {
  struct Case {
    // The config file's text, not its name; it is written to `bad.ini` for each case.
    const char* file;
    const char* message;
  } cases[] = {
      {"scale = 3\nbogus = 1\n", "bad.ini line 2: unknown setting \"bogus\""},
      {"\n\nscale = 12\n", "bad.ini line 3: scale wants 1 to 8"},
      {"speed = fast\n", "bad.ini line 1: speed wants"},
      {"fullscreen = maybe\n", "bad.ini line 1: fullscreen wants true or false"},
      {"headless = true\n", "bad.ini line 1: unknown setting \"headless\""},
      {"[window]\n", "bad.ini line 1: not a \"name = value\" setting"},
      {"drive = Q\n", "bad.ini line 1: drive wants"},
      {"drive = []\n", "bad.ini line 1: drive wants at least one"},
      {"contact = a b c\n", "bad.ini line 1: contact: a value with blanks wants double quotes"},
      {"scale = 2\n# again\nscale = 3\n", "bad.ini line 3: scale is given twice (first on line 1)"},
      {"fullscreen = true\nfullscreen = true\n", "bad.ini line 2: fullscreen is given twice"},
      {"contact = \"me\" # mine\n",
       "bad.ini line 1: contact: nothing may follow the closing quote"},
      {"contact = \"me\n", "bad.ini line 1: contact: the value's closing quote is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile("bad.ini", c.file);
    EXPECT_EQ(zavo("--headless --config bad.ini", "wait 1\n"), 64);
    const std::string error = readFile("stderr.txt");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line: " << error;
  }
}

// A headless session recorded and replayed: every shot and the transcript the same, byte for
// byte, though the replay has only the recording.
TEST_F(ZavoCommand, ARecordedSessionReplaysExactly) {
  // Copied before the first run, so nothing that run may write to its folder can reach the replay.
  std::filesystem::copy(dir / "work", dir / "fresh", std::filesystem::copy_options::recursive);
  // The steps cover a menu, typed text, single keys and a window drag with its moves between press
  // and release, so that a lost or misplaced input shows in a later shot or in the transcript.
  const std::string session =
      "wait 4000\n"
      "click 15 8\nwait 300\nshot menu.png\n"
      // Text Viewer, a name typed, the viewer, back
      "click 20 107\nwait 200\ntype NOSUCH.TXT\nkey enter\nwait 1500\nkey esc\nwait 800\n"
      // the Status window dragged by its title bar
      "move 300 110\ndown left\nwait 50\nmove 250 200\nwait 50\nmove 200 250\nup left\n"
      "wait 500\nshot dragged.png\n"
      "key x\nmove 5 5\nwait 700\nshot end.png\n";
  ASSERT_EQ(zavo("--headless --record rec.txt --transcript t1.txt", session), 2)
      << readFile("stderr.txt");
  const std::string recording = readFile("rec.txt");
  // No clock or speed was given on the command line, yet both are recorded. The replay can
  // therefore run without these options and still see the same time.
  EXPECT_NE(recording.find("\nclock 2000-01-01 00:00:00\nspeed 2000000\n"), std::string::npos)
      << recording;
  EXPECT_NE(recording.find("\npoll "), std::string::npos);
  EXPECT_EQ(recording.find("wait"), std::string::npos) << "a recording counts polls, not time";

  // Shots are saved relative to the current folder, so the replay's pictures land in `replay`
  // beside the originals instead of replacing them. That is why its other paths begin with "../".
  std::filesystem::create_directory(dir / "replay");
  const std::string command = std::string("cd replay && '") + ZAVO_EXE +
                              "' --headless --dir ../fresh --events ../rec.txt --transcript "
                              "t2.txt >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << readFile("replay/stderr.txt");
  for (const char* shot : {"menu.png", "dragged.png", "end.png"}) {
    SCOPED_TRACE(shot);
    // Without this, two missing pictures could compare as equal.
    ASSERT_FALSE(readFile(shot).empty());
    EXPECT_EQ(readFile(std::string("replay/") + shot), readFile(shot));
  }
  EXPECT_EQ(readFile("replay/t2.txt"), readFile("t1.txt"));
  // A session whose clicks had no effect would also replay exactly, so two of its shots must
  // differ.
  EXPECT_NE(readFile("menu.png"), readFile("dragged.png")) << "the session did something";
}

// The events file is read as the run goes, not kept: two million lines (12 MB, about 300 MB
// as events in memory) cost the run next to nothing over a file of a few lines.
TEST_F(ZavoCommand, ALongEventsFileCostsNoMoreMemoryThanAShortOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps what is freed, so the peak says nothing here";
#endif
  // Gives the largest peak, in kilobytes on Linux, among the child processes that have ended and
  // been waited for, including those a shell started and waited for. It is a maximum, so it does
  // not fall again.
  const auto largestChildKilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
  };
  ASSERT_EQ(zavo("--headless --speed max", "wait 4000\nkey a\n"), 2) << readFile("stderr.txt");
  // The short run has to be measured first: after the long one the maximum would already include
  // it and the difference would be 0.
  const long shortRun = largestChildKilobytes();
  std::string events = "wait 4000\n";
  // Six bytes a line, two million times, make the 12 MB. The file is built in this process, whose
  // own memory does not count towards its children's.
  for (int i = 0; i < 2'000'000; ++i) events += "key a\n";
  ASSERT_EQ(zavo("--headless --speed max", events), 2) << readFile("stderr.txt");
  // 50'000 kilobytes is about 50 MB: room for ordinary variation, yet far below what keeping all
  // the events would take.
  EXPECT_LT(largestChildKilobytes() - shortRun, 50'000);
}

TEST_F(ZavoCommand, SameEventsGiveTheSameScreenshots) {
  const std::string events = "wait 4000\nclick 15 8\nwait 500\nshot a.png\n";
  ASSERT_EQ(zavo("--headless", events), 2);
  // Read before the second run, which saves its picture under the same name.
  const std::string first = readFile("a.png");
  ASSERT_EQ(zavo("--headless", events), 2);
  // An empty picture would make the comparison below meaningless.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(readFile("a.png"), first);
}

}  // namespace
}  // namespace zavo
