// The colour file: its exact form, what a reload reads and writes back, and its errors.
#include "commands/colourfile.h"

#include <gtest/gtest.h>

#include <string>

#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "shell/windows.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class ColourFileTest : public testing::ProgramTest {};

TEST_F(ColourFileTest, SaveWritesTheExactForm) {
  const struct {
    float title, background;
    const char* bytes;
  } cases[] = {
      {9, 1, " 9 \r\n 1 \r\n"},
      {15, 0, " 15 \r\n 0 \r\n"},
      {-3, 3.6f, "-3 \r\n 3.6 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ColourScheme = {c.title, c.background};
    saveColourScheme();
    EXPECT_EQ(readFile("zavo.dat"), c.bytes);
  }
}

TEST_F(ColourFileTest, SaveRunsTheConfirmationBeforeTheFileIsClosed) {
  static int calls;
  static bool channelOpen;
  calls = 0;
  ColourScheme = {9, 1};
  saveColourScheme([] {
    ++calls;
    try {
      openFile("other.txt", FileMode::output, 1);
      channelOpen = false;
    } catch (const RuntimeError& e) {
      channelOpen = e.number() == kFileAlreadyOpen;
    }
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(channelOpen);
  EXPECT_EQ(readFile("zavo.dat"), " 9 \r\n 1 \r\n");
}

TEST_F(ColourFileTest, ReloadReadsTheSchemeAndWritesItBack) {
  const struct {
    const char* name;
    const char* file;
    float title, background;
    const char* rewritten;
  } cases[] = {
      {"the normal form", " 9 \r\n 1 \r\n", 9, 1, " 9 \r\n 1 \r\n"},
      {"both on one line", "9 1", 9, 1, " 9 \r\n 1 \r\n"},
      {"a third line is dropped", " 9 \r\n 1 \r\n 7 \r\n", 9, 1, " 9 \r\n 1 \r\n"},
      {"blanks and bare line feeds", "  12  \n\n 0 \n", 12, 0, " 12 \r\n 0 \r\n"},
      {"a fraction is kept", "3.6\r\n2.5\r\n", 3.6f, 2.5f, " 3.6 \r\n 2.5 \r\n"},
      {"a negative value", "-2\r\n4\r\n", -2, 4, "-2 \r\n 4 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("zavo.dat", c.file);
    ColourScheme = {99, 99};
    reloadColourScheme();
    EXPECT_EQ(ColourScheme.titleColour, c.title);
    EXPECT_EQ(ColourScheme.backgroundColour, c.background);
    EXPECT_EQ(readFile("zavo.dat"), c.rewritten);
    // What was written reads again as the very same values.
    reloadColourScheme();
    EXPECT_EQ(ColourScheme.titleColour, c.title);
    EXPECT_EQ(ColourScheme.backgroundColour, c.background);
    EXPECT_EQ(readFile("zavo.dat"), c.rewritten);
  }
  EXPECT_FALSE(fileExists("zavo.$$$")) << "nothing is left beside the colour file";
}

TEST_F(ColourFileTest, ReloadClosesEveryChannel) {
  writeFile("zavo.dat", "1\r\n2\r\n");
  openFile("notes.txt", FileMode::output, 3);
  reloadColourScheme();
  EXPECT_NO_THROW(openFile("notes.txt", FileMode::output, 3));
  closeAllFiles();
}

TEST_F(ColourFileTest, FractionsRoundHalvesToEvenWhereColoursAreUsed) {
  writeFile("zavo.dat", "3.6\r\n2.5\r\n");
  setScreenMode(12);
  createWindow(100, 100, 200, 100, 0);
  redrawDesktop();
  EXPECT_EQ(pixel(250, 110), 4) << "title 3.6 draws colour 4";
  EXPECT_EQ(pixel(600, 400), 2) << "background 2.5 draws colour 2";
  EXPECT_EQ(ColourScheme.titleColour, 3.6f);
}

TEST_F(ColourFileTest, MissingOrShortFileRaisesItsErrorAndKeepsTheFile) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no file
    int error;
  } cases[] = {
      {"no file", nullptr, kFileNotFound},
      {"an empty file", "", kInputPastEndOfFile},
      {"one number", " 9 \r\n", kInputPastEndOfFile},
      {"blanks only", "  \r\n \r\n", kInputPastEndOfFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "zavo.dat");
    if (c.file) writeFile("zavo.dat", c.file);
    try {
      reloadColourScheme();
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
    EXPECT_EQ(fileExists("zavo.dat"), c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(readFile("zavo.dat"), c.file) << "left as it was";
    }
    closeAllFiles();
  }
}

TEST_F(ColourFileTest, AReplacementLeftByAKillIsWrittenOver) {
  writeFile("zavo.$$$", " 1 \r\n");
  writeFile("zavo.dat", "4\r\n5\r\n");
  reloadColourScheme();
  EXPECT_EQ(readFile("zavo.dat"), " 4 \r\n 5 \r\n");
  EXPECT_FALSE(fileExists("zavo.$$$"));
}

}  // namespace
}  // namespace zavo
