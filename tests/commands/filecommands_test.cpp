// The file and program commands, driven with typed answers on a temporary folder and the
// built-in command interpreter.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "desktop/font.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;

class FileCommandsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    copySample("zavo.dat");  // title bars 1, background 3
  }

  // The desktop as start-up leaves it, without the splash picture.
  static void startDesktop() {
    fillHotZoneTable();
    createDesktop();
  }

  // Whether anything is drawn in colour 15 in the two bottom text rows (the prompt lines).
  static bool promptRowsShowText() {
    for (int y = 448; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (pixel(x, y) == 15) return true;
      }
    }
    return false;
  }

  static bool bottomRowsAre(int colour) {
    for (int y = 448; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (pixel(x, y) != colour) return false;
      }
    }
    return true;
  }
};

TEST_F(FileCommandsTest, DeleteUsesTheNameWithoutItsBlanksAndLeavesThePromptOnScreen) {
  writeFile("OLD.TXT", "x");
  writeFile("KEEP.TXT", "y");
  useEvents("type    old.txt   \nkey enter\n");
  EXPECT_EQ(run(deleteFile), -1);
  EXPECT_FALSE(fileExists("OLD.TXT"));
  EXPECT_TRUE(fileExists("KEEP.TXT"));
  EXPECT_EQ(StatusText, "You deleted a file");
  EXPECT_NE(transcript().find("File To Delete: "), std::string::npos);
  EXPECT_TRUE(promptRowsShowText());
  EXPECT_EQ(Vga.viewportFirst, 1);
  EXPECT_EQ(Vga.viewportLast, 30);
}

TEST_F(FileCommandsTest, DeleteWithWildcardsRemovesEveryMatch) {
  writeFile("ONE.BAK", "1");
  writeFile("two.bak", "2");
  writeFile("THREE.TXT", "3");
  useEvents("type *.BAK\nkey enter\n");
  EXPECT_EQ(run(deleteFile), -1);
  EXPECT_FALSE(fileExists("ONE.BAK"));
  EXPECT_FALSE(fileExists("two.bak"));
  EXPECT_TRUE(fileExists("THREE.TXT"));
}

TEST_F(FileCommandsTest, DeleteWithAnEmptyAnswerStillReportsDone) {
  writeFile("A.TXT", "a");
  StatusText = "before";
  useEvents("key enter\n");
  EXPECT_EQ(run(deleteFile), -1);
  EXPECT_TRUE(fileExists("A.TXT"));
  EXPECT_EQ(StatusText, "You deleted a file");
  // Whatever the interpreter says about the missing name is printed after the prompt.
  std::string text = transcript();
  size_t prompt = text.find("File To Delete: \n");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_GT(text.size(), prompt + 17);
}

TEST_F(FileCommandsTest, RenameHandsOldAndNewNameToTheInterpreter) {
  writeFile("A.TXT", "contents");
  useEvents("type  A.TXT \nkey enter\ntype B.TXT  \nkey enter\n");
  EXPECT_EQ(run(renameFile), -1);
  EXPECT_FALSE(fileExists("A.TXT"));
  ASSERT_TRUE(fileExists("B.TXT"));
  EXPECT_EQ(readFile("B.TXT"), "contents");
  EXPECT_EQ(StatusText, "You Renamed A File, the new file name is: B.TXT");
  std::string text = transcript();
  size_t oldPrompt = text.find("Old File Name: ");
  size_t newPrompt = text.find("New File Name: ");
  ASSERT_NE(oldPrompt, std::string::npos);
  EXPECT_GT(newPrompt, oldPrompt);
  EXPECT_TRUE(promptRowsShowText());
}

TEST_F(FileCommandsTest, MakeDirectoryCreatesItAndRedrawsTheDesktop) {
  useEvents("type   NEWDIR  \nkey enter\n");
  EXPECT_EQ(run([] {
              startDesktop();
              makeDirectory();
            }),
            -1);
  EXPECT_TRUE(fs::is_directory(dir / "NEWDIR"));
  EXPECT_EQ(StatusText, "You Created a Directory.");
  // The redraw fills the background over the prompt rows.
  EXPECT_TRUE(bottomRowsAre(3));
}

TEST_F(FileCommandsTest, RunHandsTheTypedLineUnchanged) {
  useEvents("type mkdir made\nkey enter\n");
  EXPECT_EQ(run([] {
              startDesktop();
              runProgram();
            }),
            -1);
  EXPECT_TRUE(fs::is_directory(dir / "made"));
  EXPECT_EQ(StatusText, "You Ran a Program");
  EXPECT_TRUE(bottomRowsAre(3));
}

// A command line's own quotes keep their commas: Run takes the line as typed, and only a comma
// outside quotes asks again.
TEST_F(FileCommandsTest, RunTakesCommasInsideQuotes) {
  useEvents("type ECHO a,b\nkey enter\ntype ECHO \"1, 2\" said\nkey enter\nkey x\n");
  EXPECT_EQ(run([] {
              startDesktop();
              runProgram();
            }),
            -1);
  const std::string printed = transcript();
  EXPECT_EQ(printed.substr(std::min(printed.find("File To Run"), printed.size())),
            "File To Run: ECHO a,b\nRedo from start\nFile To Run: ECHO \"1, 2\" said\n"
            "\"1, 2\" said\nPress any key to return to ZAVO");
}

// What a command run from the menu printed stays on the screen, with a line saying so, until a
// key; the desktop comes back after it.
TEST_F(FileCommandsTest, RunKeepsWhatTheCommandPrintedUntilAKey) {
  struct {
    const char* line;
    const char* printed;  // on the row above the last
  } const cases[] = {
      {"ECHO hello", "hello"},
      {"printf [%s] host", "[host]"},
      {"nosuchprogram", "Bad command or file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    useEvents(std::string("type ") + c.line + "\nkey enter\nwait 2000\nshot before.png\nkey x\n");
    EXPECT_EQ(run([] {
                startDesktop();
                runProgram();
              }),
              -1);
    const testing::PngPicture before = testing::readPng(dir / "before.png");
    ASSERT_EQ(before.width, 640);
    EXPECT_EQ(testing::cellText(before, 29, 1, int(std::string_view(c.printed).size())), c.printed);
    EXPECT_EQ(testing::cellText(before, 30, 1, 31), "Press any key to return to ZAVO");
    EXPECT_TRUE(bottomRowsAre(3)) << "the desktop is drawn again after the key";
    EXPECT_EQ(StatusText, "You Ran a Program");
  }

  // Without the key it waits.
  useEvents("type ECHO hello\nkey enter\n");
  EXPECT_EQ(run([] {
              startDesktop();
              runProgram();
            }),
            2);
}

// A command that printed nothing goes straight back to the desktop.
TEST_F(FileCommandsTest, RunOfASilentCommandReturnsAtOnce) {
  writeFile("GONE.TXT", "x");
  for (const char* line : {"mkdir made", "DEL gone.txt"}) {
    SCOPED_TRACE(line);
    useEvents(std::string("type ") + line + "\nkey enter\n");
    EXPECT_EQ(run([] {
                startDesktop();
                runProgram();
              }),
              -1);
    EXPECT_TRUE(bottomRowsAre(3));
  }
  EXPECT_TRUE(fs::is_directory(dir / "made"));
  EXPECT_FALSE(fileExists("GONE.TXT"));
}

TEST_F(FileCommandsTest, RunWithAnEmptyAnswerOpensTheInteractiveInterpreter) {
  useEvents("key enter\ntype md inside\nkey enter\ntype exit\nkey enter\n");
  EXPECT_EQ(run(runProgram), -1);
  EXPECT_TRUE(fs::is_directory(dir / "inside"));
  EXPECT_EQ(StatusText, "You Ran a Program");
}

TEST_F(FileCommandsTest, CommandPromptRunsUntilExitAndSetsStatusAfterTheRedraw) {
  useEvents("type md shell\nkey enter\ntype exit\nkey enter\n");
  EXPECT_EQ(run([] {
              startDesktop();
              StatusText = "before";
              openCommandInterpreter();
            }),
            -1);
  EXPECT_TRUE(fs::is_directory(dir / "shell"));
  EXPECT_EQ(StatusText, "You Ran a DOS Shell");
  EXPECT_EQ(Vga.mode, 12);
  EXPECT_TRUE(bottomRowsAre(3));
}

TEST_F(FileCommandsTest, FormatDeletesTheFilesInTheRootOfDriveA) {
  fs::create_directories(dir / "floppy" / "SUB");
  writeFile("floppy/A.TXT", "a");
  writeFile("floppy/NOEXT", "b");
  writeFile("floppy/SUB/C.TXT", "c");
  writeFile("floppy/.hidden", "host");
  writeFile("HOME.TXT", "h");
  mapDrive('A', dir / "floppy");
  StatusText = "before";
  EXPECT_EQ(run(formatFloppy), -1);
  EXPECT_FALSE(fileExists("floppy/A.TXT"));
  EXPECT_FALSE(fileExists("floppy/NOEXT"));
  EXPECT_TRUE(fileExists("floppy/SUB/C.TXT"));
  EXPECT_TRUE(fileExists("floppy/.hidden")) << "hidden files stay, as DEL *.* leaves them";
  EXPECT_TRUE(fileExists("HOME.TXT"));
  EXPECT_EQ(StatusText, "before");
}

TEST_F(FileCommandsTest, FormatRaisesTheDriveErrors) {
  resetDrives();
  EXPECT_EQ(testing::errorRaisedBy([&] { run(formatFloppy); }), kDiskNotReady)
      << "no error without a drive A:";

  fs::create_directories(dir / "empty");
  mapDrive('A', dir / "empty");
  EXPECT_EQ(testing::errorRaisedBy([&] { run(formatFloppy); }), kFileNotFound)
      << "no error on an empty drive A:";
}

// Clicked through the menus: the commands without a redraw leave the Commands menu open, so
// the next entry answers at once; those with a redraw close it.
TEST_F(FileCommandsTest, CommandsMenuStaysOpenAfterDeleteRenameAndFormatOnly) {
  writeFile("A.TXT", "a");
  writeFile("B.TXT", "b");
  fs::create_directories(dir / "floppy");
  writeFile("floppy/F.TXT", "f");
  mapDrive('A', dir / "floppy");
  useEvents(
      "click 70 8\n"
      "click 70 28\ntype a.txt\nkey enter\n"
      "click 70 88\ntype b.txt\nkey enter\ntype c.txt\nkey enter\n"
      "click 70 108\n");
  EXPECT_EQ(run([] {
              startDesktop();
              mainLoop();
            }),
            2);
  EXPECT_FALSE(fileExists("A.TXT"));
  // A new name keeps the case it was typed in, as MKDIR's do.
  EXPECT_TRUE(fileExists("c.txt"));
  EXPECT_FALSE(fileExists("B.TXT"));
  EXPECT_FALSE(fileExists("floppy/F.TXT"));
  EXPECT_EQ(StatusText, "You Renamed A File, the new file name is: c.txt");
  EXPECT_EQ(MenuState.commandsMenuOpen, 1);
  EXPECT_EQ(pixel(80, 150), 15);  // inside the still drawn panel, clear of the windows

  useEvents("click 70 68\ntype d\nkey enter\n");
  EXPECT_EQ(run(mainLoop), 2);
  EXPECT_TRUE(fs::is_directory(dir / "d"));
  EXPECT_EQ(MenuState.commandsMenuOpen, 0);
  EXPECT_EQ(pixel(80, 150), 3);  // the panel is gone: background
}

}  // namespace
}  // namespace zavo
