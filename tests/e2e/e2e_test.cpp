// The zavo command run headless on events files, as users and scripts run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/zavo_command.h"

namespace zavo {
namespace {

TEST_F(ZavoCommand, StartsToTheDesktopAndShowsIt) {
  ASSERT_EQ(zavo("--headless --transcript transcript.txt",
                 "wait 100\nshot splash.png\n"
                 "wait 4000\nmove 600 400\n"
                 "shot desktop.png\n"),
            2)
      << readFile("stderr.txt");
  EXPECT_EQ(readFile("transcript.txt").substr(0, 12), "Starting...\n");

  testing::PngPicture splash = testing::readPng(dir / "splash.png");
  EXPECT_EQ(splash.width, 320) << "the splash picture is on the 320x200 screen";
  EXPECT_EQ(splash.height, 200);

  testing::PngPicture desktop = testing::readPng(dir / "desktop.png");
  ASSERT_EQ(desktop.width, 640);
  ASSERT_EQ(desktop.height, 480);
  EXPECT_EQ(desktop.at(600, 8), 0xAAAAAAu) << "the menu bar is light grey";
  EXPECT_EQ(desktop.at(300, 444), 0xAAAAAAu) << "the grey line near the bottom";
  EXPECT_EQ(desktop.at(300, 445), 0xFFFFFFu) << "and the white one under it";
}

TEST_F(ZavoCommand, ExitEntryEndsWithStatusZero) {
  EXPECT_EQ(zavo("--headless", "wait 4000\nclick 15 8\nclick 20 127\n"), 0)
      << readFile("stderr.txt");
}

TEST_F(ZavoCommand, BadCommandLinesAreUsageErrors) {
  struct Case {
    const char* options;
    const char* events;
    const char* message;
  } cases[] = {
      {"--headless --bogus", "", "bogus"},
      {"--headless --speed slow", "", "--speed"},
      {"--headless --clock yesterday", "", "--clock"},
      {"--headless --drive Q", "", "--drive"},
      {"--headless", "move 1 2\nfly away\n", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(zavo(c.options, c.events), 64);
    const std::string error = readFile("stderr.txt");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line: " << error;
  }
  EXPECT_EQ(zavo("--headless --events missing.txt", "", true), 64);
}

TEST_F(ZavoCommand, SameEventsGiveTheSameScreenshots) {
  const std::string events = "wait 4000\nclick 15 8\nwait 500\nshot a.png\n";
  ASSERT_EQ(zavo("--headless", events), 2);
  const std::string first = readFile("a.png");
  ASSERT_EQ(zavo("--headless", events), 2);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(readFile("a.png"), first);
}

}  // namespace
}  // namespace zavo
