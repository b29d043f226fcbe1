// The main loop's event rules and the once-only error recovery.
#include "shell/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "console/error.h"
#include "desktop/windows.h"
#include "shell/hooks.h"
#include "shell/state.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

std::string Log;
int ClicksBeforeError = -1;  // -1: clicks never fail

void recordWindows(PointerAction action, int16_t x, int16_t y) {
  Log += "W" + std::to_string(static_cast<int>(action)) + "(" + std::to_string(x) + "," +
         std::to_string(y) + ") ";
}

void recordClick(int16_t x, int16_t y) {
  Log += "C(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  if (ClicksBeforeError >= 0 && ClicksBeforeError-- == 0) {
    ClicksBeforeError = 0;  // every later click fails too
    raiseError(kFileNotFound);
  }
}

class MainLoopTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Log.clear();
    ClicksBeforeError = -1;
    handlers.emplace(PointerHandlers{recordWindows, recordClick});
  }

  std::optional<ScopedPointerHandlers> handlers;
};

struct LoopCase {
  const char* name;
  const char* events;
  const char* calls;
};

TEST_F(MainLoopTest, EventRules) {
  const LoopCase cases[] = {
      {"movement only", "move 10 10\nmove 10 10\nmove 20 30", "W2(10,10) W2(20,30) "},
      {"press, drag, release", "move 5 5\ndown left\nmove 6 6\nup left",
       "W2(5,5) W0(5,5) W2(6,6) C(6,6) W1(6,6) "},
      {"right button release dispatches too", "move 7 8\ndown right\nup right",
       "W2(7,8) C(7,8) W1(7,8) "},
      {"left with right held is no press", "move 1 2\ndown right\ndown left\nup left\nup right",
       "W2(1,2) C(1,2) W1(1,2) "},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log.clear();
    MouseState = {};
    useEvents(c.events);
    EXPECT_EQ(run([] { mainLoop(); }), 2);
    EXPECT_EQ(Log, c.calls);
  }
}

class RecoveryTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    copySample("zavo.gif");
    copySample("zavo.dat");
  }
};

TEST_F(RecoveryTest, FirstErrorIsSalvagedSecondIsFatal) {
  ClicksBeforeError = 0;
  useEvents("key a\nclick 300 300\nkey b\nclick 310 310\nkey c\n");
  EXPECT_EQ(runWholeProgram(), 1);
  const std::string t = transcript();
  const size_t screen = t.find("ZAVO Has Encountered An Error\nSorry, Please report this bug to: " +
                               Settings.contact + "\n\nPress Any Key To Return To The Gui\n");
  ASSERT_NE(screen, std::string::npos) << t;
  EXPECT_EQ(t.find("ZAVO Has Encountered An Error", screen + 1), std::string::npos)
      << "the recovery works once";
  const size_t fatal = t.find("\nFile not found\nin module ZAVO at address ");
  ASSERT_NE(fatal, std::string::npos) << t;
  EXPECT_GT(fatal, screen);
  EXPECT_NE(t.find("Hit any key to return to system\n", fatal), std::string::npos);
  EXPECT_EQ(StatusText,
            "ZAVO Encountered An Error, but was salvaged. This was probably caused by you trying "
            "to format a disk when there is not disk in your drive.");
  EXPECT_EQ(Log.find("C(300,300)"), Log.find("C("));
  EXPECT_NE(Log.find("C(310,310)"), std::string::npos) << "the main loop ran again";
}

TEST_F(RecoveryTest, WithoutColourFileTheRecoveryItselfFails) {
  std::filesystem::remove(dir / "zavo.dat");
  useEvents("key a\nkey b\nkey c\n");
  EXPECT_EQ(runWholeProgram(), 1);
  const std::string t = transcript();
  EXPECT_NE(t.find("ZAVO Has Encountered An Error"), std::string::npos) << t;
  EXPECT_NE(t.find("\nFile not found\nin module ZAVO"), std::string::npos) << t;
}

// A pipe or a device under the name of a file the program reads is refused with the error DOS
// gives for what is not a file (a link to a device, which lies outside the drives, as a path
// that is not there), and reaches the error recovery: the program neither waits for the pipe
// nor reads /dev/zero until memory runs out.
TEST_F(RecoveryTest, PipesAndDevicesInPlaceOfItsFilesAreRefused) {
  struct Case {
    const char* name;
    bool pipe;  // else a link to /dev/zero
    int status;
    const char* fatal;  // the fatal error's message, or none
  };
  const Case cases[] = {
      {"zavo.gif", true, 2, nullptr},
      {"zavo.gif", false, 2, nullptr},
      // The recovery's own redraw reads it again: fatal.
      {"zavo.dat", true, 1, "Path/File access error"},
      {"zavo.dat", false, 1, "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pipe ? " as a pipe" : " linked to /dev/zero"));
    resetProgramState();  // the fixture's recorders stay: a reset leaves the hooks alone
    std::filesystem::remove(dir / c.name);
    copySample(c.name == std::string("zavo.gif") ? "zavo.dat" : "zavo.gif");
    if (c.pipe) {
      ASSERT_EQ(::mkfifo((dir / c.name).c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", dir / c.name);
    }
    useEvents("key a\nkey b\n");
    EXPECT_EQ(runWholeProgram(), c.status);
    const std::string t = transcript();
    EXPECT_NE(t.find("ZAVO Has Encountered An Error"), std::string::npos) << t;
    EXPECT_EQ(t.find("\nin module ZAVO") != std::string::npos, c.fatal != nullptr) << t;
    if (c.fatal) {
      EXPECT_NE(t.find("\n" + std::string(c.fatal) + "\nin module ZAVO"), std::string::npos) << t;
    }
    std::filesystem::remove(dir / c.name);
    copySample(c.name);
  }
}

// A picture that breaks in its image data: the decoder raises "Illegal function call" with the
// picture's channel still open, and the recovery has to free it before its redraw.
std::string damagedPicture(bool cutShort) {
  GifPicture p;
  p.screenWidth = p.width = 64;
  p.screenHeight = p.height = 40;
  p.tableBits = 3;
  p.minCodeSize = 4;
  for (int i = 0; i < 16 * 3; ++i) p.palette.push_back(uint8_t(i * 5));
  for (int i = 0; i < 64 * 40; ++i) p.pixels.push_back(uint8_t((i / 7 + i / 64) % 16));
  p.lzw.endCode = cutShort;
  std::string file = writeGif(p);
  // Cut inside the image data, past the header, the table and the first sub-block's length.
  if (cutShort) file.resize(file.size() / 2);
  return file;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DamagedPictureTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    copySample("zavo.gif");
    copySample("zavo.dat");
    copySample("NOTES.TXT");
    writeFile("bad.run", "1\r\nGIFLOAD \"BAD\"\r\n");
  }

  // The welcome window, in front on the desktop, as a screenshot shows it.
  std::vector<uint32_t> welcomeWindow(const std::string& shot) {
    const testing::PngPicture picture = testing::readPng(dir / shot);
    std::vector<uint32_t> pixels;
    if (picture.width != 640) return pixels;
    for (int y = 102; y <= 308; ++y)
      for (int x = 102; x <= 508; ++x) pixels.push_back(picture.at(x, y));
    return pixels;
  }

  // A normal start's desktop, to hold the salvaged one against.
  std::vector<uint32_t> normalDesktop() {
    useEvents("wait 4000\nshot normal.png\n");
    EXPECT_EQ(runWholeProgram(), 2);
    resetProgramState();
    return welcomeWindow("normal.png");
  }
};

// After the damaged picture's error screen: the whole desktop, a command that works, and then
// the first fatal error, since the one recovery of the run is spent.
constexpr const char* kAfterRecovery =
    "shot salvaged.png\n"
    "click 15 8\nclick 20 107\ntype NOTES.TXT\nkey enter\nkey esc\nshot viewed.png\n"
    "click 15 8\nclick 20 107\ntype MISSING.TXT\nkey enter\nkey a\n";

TEST_F(DamagedPictureTest, CostsOneErrorScreenNotTheSession) {
  const std::vector<uint32_t> normal = normalDesktop();
  ASSERT_FALSE(normal.empty());
  const struct {
    const char* name;
    bool asSplash;  // zavo.gif itself, or a picture a script loads
    bool cutShort;  // else the code stream lacks its end code
  } cases[] = {
      {"GIFLOAD of a picture cut short", false, true},
      {"GIFLOAD of a picture without an end code", false, false},
      {"zavo.gif cut short", true, true},
      {"zavo.gif without an end code", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    copySample("zavo.gif");
    writeFile(c.asSplash ? "zavo.gif" : "BAD.GIF", damagedPicture(c.cutShort));
    const std::string toError =
        c.asSplash ? "" : "wait 4000\nclick 15 8\nclick 20 87\ntype bad\nkey enter\n";
    useEvents(toError + "key a\n" + kAfterRecovery);
    EXPECT_EQ(runWholeProgram(), 1);
    const std::string t = transcript();
    EXPECT_EQ(count(t, "ZAVO Has Encountered An Error"), 1u) << t;
    EXPECT_EQ(t.find("File already open"), std::string::npos) << t;
    EXPECT_NE(t.find("\nFile not found\nin module ZAVO at address "), std::string::npos)
        << "the next error is the fatal one: " << t;
    EXPECT_EQ(WindowTable.windowCount, 2);
    EXPECT_EQ(welcomeWindow("salvaged.png"), normal) << "the desktop as a normal start draws it";
    EXPECT_EQ(welcomeWindow("viewed.png"), normal) << "the viewer ran and returned";
    EXPECT_EQ(StatusText, "You Viewed a File.");
  }
}

// A splash picture 40 columns wide declaring 5 rows at (10, 10), whose data go on for `dataRows`
// rows and then run dry without an end code.
std::string pictureRunningDry(int dataRows) {
  GifPicture p;
  p.left = p.top = 10;
  p.width = 40;
  p.height = 5;
  p.palette.assign(256 * 3, 40);
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 40 * dataRows; ++i) pixels.push_back(uint8_t(1 + i % 251));
  p.useCodeStream = true;
  p.codeStream = encodeLzw(pixels, 8, LzwOptions{true, false, true});
  return writeGif(p);
}

// The error screen after a damaged splash picture shows its text on a clear screen, whatever
// rows the picture drew before it failed: those below its declared height too.
TEST_F(DamagedPictureTest, TheErrorScreenClearsTheRowsDrawnBelowThePicturesHeight) {
  std::vector<uint8_t> screens[2];
  for (const int rows : {5, 60}) {
    resetProgramState();
    writeFile("zavo.gif", pictureRunningDry(rows));
    useEvents("");
    EXPECT_EQ(runWholeProgram(), 2) << "the events ran out at the error screen";
    EXPECT_NE(transcript().find("ZAVO Has Encountered An Error"), std::string::npos);
    ASSERT_EQ(Vga.mode, 13);
    screens[rows == 60].assign(std::begin(Vga.pixels), std::end(Vga.pixels));
  }
  size_t differing = 0;
  for (size_t i = 0; i < screens[0].size(); ++i) differing += screens[0][i] != screens[1][i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace zavo
