// The sample scripts run by the built zavo through the File menu's "Run Scripter", headless:
// the screens they leave, the files they write and the sound they make.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/harness.h"

namespace zavo {
namespace {

// Start-up's splash, then File, then "Run Scripter".
constexpr const char* kOpenScripter = "wait 4000\nclick 15 8\nclick 20 87\n";

// Mode 13's start colours as 8-bit RGB.
constexpr uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kWhite = 0xFFFFFF;
constexpr uint32_t kLightRed = 0xFF5555, kLightGreen = 0x55FF55;

class SampleScripts : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::copy(testing::sourceDir() / "samples", dir / "work");
  }

  // Runs zavo headless in work/ on these events; gives the exit status.
  int zavo(const std::string& events, const std::string& options = {}) {
    writeFile("events.txt", events);
    const std::string command = std::string("'") + ZAVO_EXE +
                                "' --headless --dir work --events events.txt "
                                "--transcript transcript.txt " +
                                options + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SampleScripts, DrawingShowsCirclesBoxesAndFilledBoxesInMode13) {
  ASSERT_EQ(zavo(std::string(kOpenScripter) +
                 "type draw\nkey enter\nshot draw.png\nkey space\nwait 100\nshot after.png\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture draw = testing::readPng(dir / "draw.png");
  ASSERT_EQ(draw.width, 320);
  ASSERT_EQ(draw.height, 200);

  struct Spot {
    int x, y;
    uint32_t rgb;
    const char* what;
  };
  const Spot spots[] = {
      {210, 100, kRed, "the circle of radius 50 round the middle, right"},
      {110, 100, kRed, "and left"},
      {160, 100, kWhite, "the point in the middle"},
      {150, 100, kBlue, "inside the innermost circle"},
      {160, 20, kWhite, "the box's top side"},
      {260, 100, kWhite, "its right side"},
      {100, 60, kBlue, "inside the box"},
      {30, 170, kLightRed, "the filled box at the left"},
      {290, 170, kLightGreen, "the filled box at the right"},
      {10, 170, kWhite, "the left one's outline"},
      {5, 195, kBlue, "the background"},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(draw.at(s.x, s.y), s.rgb) << s.what << " at " << s.x << "," << s.y;
  }
  EXPECT_EQ(testing::readPng(dir / "after.png").width, 640) << "the desktop takes over again";
  EXPECT_NE(
      readFile("transcript.txt").find("Program To Run: draw\nCircles, lines, boxes, points\n"),
      std::string::npos);
}

TEST_F(SampleScripts, GreetingWritesTheNameToItsFile) {
  ASSERT_EQ(zavo(std::string(kOpenScripter) +
                 "type hello\nkey enter\nkey enter\ntype  Ann Lee \nkey enter\nkey space\n"),
            2)
      << readFile("stderr.txt");
  EXPECT_EQ(readFile("work/name.txt"), "Ann Lee\r\n");
  const std::string transcript = readFile("transcript.txt");
  EXPECT_NE(transcript.find("What is your name? \nWhat is your name?  Ann Lee \n"
                            "Nice to meet you:\n\nAnn Lee\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("The time and the date:\n00:00:"), std::string::npos);
  EXPECT_NE(transcript.find("\n01-01-2000\n"), std::string::npos);
}

TEST_F(SampleScripts, MeltRunsThePictureDownAndKeepsItsFrame) {
  ASSERT_EQ(zavo(std::string(kOpenScripter) +
                 "type melt\nkey enter\nshot before.png\nkey space\nshot after.png\nkey space\n"),
            2)
      << readFile("stderr.txt");
  const testing::PngPicture before = testing::readPng(dir / "before.png");
  const testing::PngPicture after = testing::readPng(dir / "after.png");
  ASSERT_EQ(before.width, 320);
  ASSERT_EQ(after.width, 320);
  ASSERT_EQ(after.height, 200);
  int changed = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y == 0 || y == 199 || x == 319) {
        ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
      } else {
        changed += after.at(x, y) != before.at(x, y);
      }
    }
  }
  EXPECT_GT(changed, 10000);
  EXPECT_EQ(readFile("transcript.txt").find("Error"), std::string::npos);
}

TEST_F(SampleScripts, AFailingScriptReturnsThroughTheErrorScreenAndTheNextRunWorks) {
  // Three lines counted, two written: both run, then the read past the end fails, with the
  // script's channel still open until the desktop's redraw closes every channel.
  writeFile("work/short.run", "3\r\nPRINT \"one\"\r\nPRINT \"two\"\r\n");
  writeFile("work/fine.run", "1\r\nPRINT \"fine\"\r\n");
  ASSERT_EQ(zavo(std::string(kOpenScripter) + "type short\nkey enter\nkey space\n" +
                 "wait 500\nclick 15 8\nclick 20 87\ntype fine\nkey enter\n"),
            2)
      << readFile("stderr.txt");
  const std::string transcript = readFile("transcript.txt");
  const std::string firstRun = "Program To Run: short\none\ntwo\nZAVO Has Encountered An Error\n";
  const size_t first = transcript.find(firstRun);
  ASSERT_NE(first, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Program To Run: fine\nfine\n", first + firstRun.size()),
            std::string::npos)
      << "channel 2 is free again for the next run: " << transcript;
}

TEST_F(SampleScripts, TunePlaysThroughTheSpeaker) {
  ASSERT_EQ(
      zavo(std::string(kOpenScripter) + "type tune\nkey enter\nkey space\n", "--wav tune.wav"), 2)
      << readFile("stderr.txt");
  const std::string wav = readFile("tune.wav");
  ASSERT_GT(wav.size(), 44u);
  // 44100 samples of two bytes a second: three lines of melody and a beep last over 8 seconds.
  EXPECT_GT(wav.size() - 44, 8u * 44100 * 2);
  bool sounds = false;
  for (size_t i = 44; i + 1 < wav.size() && !sounds; i += 2) sounds = wav[i] || wav[i + 1];
  EXPECT_TRUE(sounds);
}

}  // namespace
}  // namespace zavo
