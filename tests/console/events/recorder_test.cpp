// --record: what the session was given, written so that a replay gives the same at the same
// polls.
#include "console/events/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/events/events.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class RecorderTest : public testing::ProgramTest {
 protected:
  // A loop that polls the mouse and the keyboard and does some work until the events run out,
  // and each change it saw with the poll it saw it at.
  std::vector<std::string> session() {
    std::vector<std::string> seen;
    std::string last;
    EXPECT_EQ(run([&] {
                for (;;) {
                  const MouseReading mouse = mouseRead();
                  const std::string key = pollKey();
                  const std::string now = std::to_string(mouse.x) + " " + std::to_string(mouse.y) +
                                          " " + std::to_string(mouse.buttons) + " " + key;
                  if (now != last) seen.push_back(std::to_string(pollCount()) + ": " + now);
                  last = now;
                  charge(1);
                }
              }),
              2);
    return seen;
  }
  void startOver() {
    resetPacing();
    clearKeyBuffer();
    Mouse = MouseDriver{0, 0, 0, -1};
  }
};

TEST_F(RecorderTest, ARecordingReplaysTheSameInputAtTheSamePolls) {
  // Two keys and a click at one poll, a move the driver clamps, and one to where it already is.
  useEvents(
      "wait 30\npoll 40\nkey a\nclick 10 20\nkey ctrl+c\nwait 20\nmove 700 500\nmove 639 479\n"
      "shot s.png\ndown right\nwait 10\nup right\n");
  startOver();
  ASSERT_TRUE(startRecording("session.events", "2001-02-03 04:05:06", 12345));
  const std::vector<std::string> recorded = session();
  const int64_t endedAt = pollCount();
  ASSERT_TRUE(finishRecording());

  const std::string text = readFile("session.events");
  const std::vector<InputEvent> events = parseEvents(text);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::clock);
  EXPECT_EQ(events[0].clock, "2001-02-03 04:05:06");
  EXPECT_EQ(events[1].speed, 12345);
  EXPECT_EQ(events.back().kind, InputEvent::Kind::poll);
  EXPECT_EQ(events.back().poll, endedAt) << "the file ends at the poll the session ended at";
  EXPECT_NE(text.find("\nmove 639 479\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("move 639 479"), text.rfind("move 639 479"))
      << "the move that changed nothing is not there:\n"
      << text;
  EXPECT_NE(text.find("\nshot s.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nkey a\nmove 10 20\ndown left\nup left\nkey ctrl+c\n"), std::string::npos)
      << "what came at one poll shares its line:\n"
      << text;

  startOver();
  useEvents(text);
  EXPECT_EQ(session(), recorded);
  EXPECT_EQ(pollCount(), endedAt);
}

// A paste is written as one line, whatever it holds, and replays as the same keys at the same
// polls.
TEST_F(RecorderTest, APasteReplaysExactly) {
  useEvents("wait 30\npaste one\\r\\ntwo\\\\ \\x01\\tend  \nwait 10\nkey a\n");
  startOver();
  ASSERT_TRUE(startRecording("paste.events", "2001-02-03 04:05:06", 12345));
  const std::vector<std::string> recorded = session();
  ASSERT_TRUE(finishRecording());
  const std::string text = readFile("paste.events");
  EXPECT_NE(text.find("\npaste one\\r\\ntwo\\\\ \\x01\\tend\\x20\\x20\n"), std::string::npos)
      << text;
  const std::vector<InputEvent> events = parseEvents(text);
  const auto paste = std::find_if(events.begin(), events.end(), [](const InputEvent& e) {
    return e.kind == InputEvent::Kind::paste;
  });
  ASSERT_NE(paste, events.end());
  EXPECT_EQ(paste->key, "one\r\ntwo\\ \x01\tend  ");

  startOver();
  useEvents(text);
  EXPECT_EQ(session(), recorded);
}

// What the mouse's listener heard, with the poll: the buttons, the wheel's steps, Shift.
std::vector<std::string> Heard;
void hear(int, int, int buttons, int wheel) {
  Heard.push_back(std::to_string(pollCount()) + ": " + std::to_string(buttons) + " " +
                  std::to_string(wheel) + (Mouse.shift ? " shift" : ""));
}

// Shift with the buttons and the wheel's turns are written down and replay as they were heard.
TEST_F(RecorderTest, ShiftAndTheWheelReplayExactly) {
  useEvents(
      "wait 30\nmove 5 5\ndown shift+left\nmove 9 5\nup shift+left\nwait 10\ndown right\n"
      "wheel -2\nwheel 1\nup right\nclick shift 3 4\nwheel shift 3\nwheel -1\n");
  startOver();
  Heard.clear();
  Mouse.listener = hear;
  ASSERT_TRUE(startRecording("wheel.events", "2001-02-03 04:05:06", 12345));
  session();
  ASSERT_TRUE(finishRecording());
  const std::vector<std::string> heard = Heard;
  const auto heardOne = [&](const std::string& what) {
    return std::any_of(heard.begin(), heard.end(),
                       [&](const std::string& h) { return h.ends_with(": " + what); });
  };
  EXPECT_TRUE(heardOne("1 0 shift")) << "the press with Shift";
  EXPECT_TRUE(heardOne("2 -2")) << "the wheel down, the right button held";
  EXPECT_TRUE(heardOne("2 1"));
  EXPECT_TRUE(heardOne("0 3 shift")) << "the wheel with Shift, after a click with it";
  EXPECT_TRUE(heardOne("0 -1")) << "and without";
  const std::string text = readFile("wheel.events");
  for (const char* line :
       {"\ndown shift+left\n", "\nup shift+left\n", "\ndown right\n", "\nwheel -2\n", "\nwheel 1\n",
        "\nup right\n", "\nwheel shift 3\n", "\nwheel -1\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }

  startOver();
  Heard.clear();
  Mouse.listener = hear;
  useEvents(text);
  session();
  EXPECT_EQ(Heard, heard);
  Mouse.listener = nullptr;
}

// A session that ends itself on the input of its last poll (File > Exit's click), one whose
// events run out and one recorded at --speed max: each replay ends with the recorded status.
TEST_F(RecorderTest, AReplayEndsWithTheStatusTheSessionEndedWith) {
  struct Case {
    const char* events;
    int64_t speed;
    const char* speedLine;
    int status;
  } cases[] = {
      {"wait 30\nclick 10 20\nwait 50\n", 12345, "speed 12345", 0},
      {"wait 30\nmove 3 4\nwait 50\n", kUnlimitedSpeed, "speed max", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    // Ends itself (status 0) the poll it sees the button go up after a press.
    const auto program = [&] {
      bool pressed = false;
      for (;;) {
        const MouseReading mouse = mouseRead();
        if (mouse.buttons) pressed = true;
        if (pressed && !mouse.buttons) throw ProgramEnd{0};
        charge(1);
      }
    };
    useEvents(c.events);
    startOver();
    ASSERT_TRUE(startRecording("session.events", "2001-02-03 04:05:06", c.speed));
    const int status = run(program);
    const int64_t endedAt = pollCount();
    ASSERT_EQ(status, c.status);
    ASSERT_TRUE(finishRecording(status));
    const std::string text = readFile("session.events");
    EXPECT_NE(text.find("\n" + std::string(c.speedLine) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nend " + std::to_string(c.status) + "\n"), std::string::npos) << text;

    std::string speed, clock;
    takeRecordedSettings(parseEvents(text), speed, clock);
    EXPECT_EQ(speed, c.speed == kUnlimitedSpeed ? "max" : std::to_string(c.speed));
    startOver();
    useEvents(text);
    EXPECT_EQ(run(program), c.status) << text;
    EXPECT_EQ(pollCount(), endedAt);
  }
}

// Once the file is finished the recorder hears nothing more, and a second recording starts
// from nothing.
TEST_F(RecorderTest, AFinishedRecordingHearsNoMoreInput) {
  ASSERT_TRUE(startRecording("first.events", "2000-01-01 00:00:00", 1));
  pushKey("a");
  ASSERT_TRUE(finishRecording());
  const std::string first = readFile("first.events");
  pushKey("b");
  mouseMoveTo(5, 5);
  EXPECT_EQ(readFile("first.events"), first);
  EXPECT_NE(first.find("key a\n"), std::string::npos) << first;

  ASSERT_TRUE(startRecording("second.events", "2000-01-01 00:00:00", 1));
  pushKey("c");
  ASSERT_TRUE(finishRecording());
  const std::string second = readFile("second.events");
  EXPECT_EQ(second.find("key a"), std::string::npos) << second;
  EXPECT_EQ(second.find("key b"), std::string::npos) << second;
  EXPECT_NE(second.find("key c"), std::string::npos) << second;
  EXPECT_TRUE(finishRecording()) << "nothing to finish";
}

}  // namespace
}  // namespace zavo
