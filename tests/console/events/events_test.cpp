// The events file: its lines, its errors, and when the feed applies them.
#include "console/events/events.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/events/feed.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using Kind = InputEvent::Kind;

TEST(EventsFile, LinesBecomeEvents) {
  auto events = parseEvents(
      "# a comment\n\nmove 10 20\r\nclick 5 6\ndown right\nup right\nkey enter\nkey q\n"
      "type a b\nwait 250\nshot out.png\nkey f12\n");
  ASSERT_EQ(events.size(), 14u);
  EXPECT_EQ(events[0].kind, Kind::move);
  EXPECT_EQ(events[0].x, 10);
  EXPECT_EQ(events[0].y, 20);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].kind, Kind::move);  // click: move, down left, up left
  EXPECT_EQ(events[2].kind, Kind::down);
  EXPECT_EQ(events[2].button, 1);
  EXPECT_EQ(events[3].kind, Kind::up);
  EXPECT_EQ(events[4].button, 2);
  EXPECT_EQ(events[6].key, "\r");
  EXPECT_EQ(events[7].key, "q");
  EXPECT_EQ(events[8].key, "a");  // type: one key a character, blanks included
  EXPECT_EQ(events[9].key, " ");
  EXPECT_EQ(events[10].key, "b");
  EXPECT_EQ(events[11].ms, 250);
  EXPECT_EQ(events[12].file, "out.png");
  EXPECT_EQ(events[13].key, extendedKey(134));
}

// A type line is UTF-8: each character beyond ASCII is one key, its PC character (code page
// 437); bytes that are no UTF-8, or a character the PC lacks, refuse the line rather than type
// nothing or the wrong keys.
TEST(EventsFile, TypeGivesAKeyACharacterOfTheUtf8Text) {
  const struct {
    const char* line;
    std::vector<std::string> keys;
  } good[] = {
      {"type A\xc3\xa9", {"A", "\x82"}},                          // e acute: 130
      {"type \xc2\xbd \xc3\x9f", {"\xab", " ", "\xe1"}},          // one half, sharp s
      {"type \xe2\x98\xba\xe2\x96\x88x", {"\x01", "\xdb", "x"}},  // the face 1, full block 219
      {"type \xce\xa3\xe2\x82\xa7", {"\xe4", "\x9e"}},            // sigma, peseta
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.line);
    const auto events = parseEvents(std::string(c.line) + "\n");
    ASSERT_EQ(events.size(), c.keys.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, Kind::key);
      EXPECT_EQ(events[i].key, c.keys[i]) << i;
    }
  }
  const char* bad[] = {
      "type \xe2\x82\xac",        // the euro sign: not on the PC
      "type caf\xe9",             // a Latin-1 byte, not UTF-8
      "type \xc3(",               // a lead byte without its continuation
      "type \xa9",                // a continuation byte alone
      "type \xc0\x81",            // an overlong form of 1
      "type ab\xf0\x9f\x98\x80",  // a character beyond the PC's
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    try {
      parseEvents(std::string("# fine\n") + line + "\n");
      ADD_FAILURE() << "accepted";
    } catch (const EventsError& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

// Any text goes on a paste line and comes back from it as it was.
TEST(EventsFile, PasteLinesHoldAnyText) {
  const std::string texts[] = {
      "plain words",         " blanks around  ", "two\r\nlines\n", "back\\slash \\n not an end",
      "\x01\x7f\t\x1b[200~", "caf\xc3\xa9",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string line = pasteLineOfText(text);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    ASSERT_NE(line.back(), ' ');
    const auto events = parseEvents("paste " + line + "\r\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::paste);
    EXPECT_EQ(events[0].key, text);
  }
}

// Shift held with a button or a click, and the wheel's steps.
TEST(EventsFile, ShiftAndWheelLines) {
  const auto events = parseEvents(
      "down shift+left\nup shift+right\ndown left\nclick shift 5 6\nclick 7 8\nwheel -3\n"
      "wheel 2\nwheel shift 1\n");
  ASSERT_EQ(events.size(), 12u);
  struct Want {
    Kind kind;
    int button;
    bool shift;
  };
  const Want want[] = {{Kind::down, 1, true},  {Kind::up, 2, true},    {Kind::down, 1, false},
                       {Kind::move, 0, true},  {Kind::down, 1, true},  {Kind::up, 1, true},
                       {Kind::move, 0, false}, {Kind::down, 1, false}, {Kind::up, 1, false}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, want[i].kind);
    EXPECT_EQ(events[i].button, want[i].button);
    EXPECT_EQ(events[i].shift, want[i].shift);
  }
  EXPECT_EQ(events[3].x, 5);
  EXPECT_EQ(events[3].y, 6);
  EXPECT_EQ(events[9].kind, Kind::wheel);
  EXPECT_EQ(events[9].wheel, -3);
  EXPECT_EQ(events[10].wheel, 2);
  EXPECT_FALSE(events[10].shift);
  EXPECT_EQ(events[11].wheel, 1);
  EXPECT_TRUE(events[11].shift);
}

TEST(EventsFile, MalformedLinesNameTheirNumber) {
  const char* bad[] = {"wheel\n",      "wheel shift\n",   "wheel 0\n",
                       "wheel up\n",   "wheel shift 0\n", "wheel shift up\n",
                       "wheel 1 2\n",  "wheel shift+1\n", "down shift+middle\n",
                       "up shift\n",   "click shift 5\n", "click shift\n",
                       "move 1\n",     "move a b\n",      "down middle\n",
                       "key nope\n",   "wait -5\n",       "wait\n",
                       "shot\n",       "jump 1 2\n",      "click 1 2 3\n",
                       "key\n",        "poll\n",          "poll -1\n",
                       "poll x\n",     "speed 0\n",       "paste\n",
                       "paste a\\q\n", "paste \\x4\n",    "paste \\xg0\n"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    try {
      parseEvents(std::string("# fine\n") + line);
      ADD_FAILURE() << "accepted";
    } catch (const EventsError& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

// The mistakes of a hand-written file are told as what they are, not as an unknown event;
// what stays allowed (a tab typed, blanks inside a type or paste, a # key) is still taken.
TEST(EventsFile, CommonMistakesAreToldPlainly) {
  const struct {
    const char* line;
    const char* message;
  } mistakes[] = {
      {"  key enter\n",
       "events line 2 starts with a blank: the event's word must be the line's first character"},
      {"\twait 100\n", "events line 2 starts with a tab: the event's word must be"},
      {"  # indented\n",
       "events line 2 starts with a blank: a comment's # must be the line's "
       "first character"},
      {"key\tenter\n", "events line 2 has a tab after its word"},
      {"move 10\t20\n", "events line 2: a tab between the words"},
      {"; a comment\n", "events line 2 is no event: a comment starts with #, not ;"},
      {";;\n", "events line 2 is no event: a comment starts with #, not ;"},
      {"// a comment\n", "events line 2 is no event: a comment starts with #, not //"},
      {"shot menu\n", "events line 2: shot menu needs a name ending in .png"},
      {"shot menu.gif\n", "events line 2: shot menu.gif needs a name ending in .png"},
      {"shot .png.txt\n", "events line 2: shot .png.txt needs a name ending in .png"},
  };
  for (const auto& mistake : mistakes) {
    SCOPED_TRACE(mistake.line);
    try {
      parseEvents(std::string("# fine\n") + mistake.line);
      ADD_FAILURE() << "accepted";
    } catch (const EventsError& error) {
      EXPECT_EQ(std::string(error.what()).find(mistake.message), 0u) << error.what();
    }
  }
  const auto fine = parseEvents("#\n   \ntype a\tb\npaste \t x\nkey #\nshot A.PNG\nwait 5\t\n");
  ASSERT_EQ(fine.size(), 7u);
  EXPECT_EQ(fine[1].key, "\t");
  EXPECT_EQ(fine[3].key, "\t x");
  EXPECT_EQ(fine[4].key, "#");
  EXPECT_EQ(fine[5].file, "A.PNG");
  EXPECT_EQ(fine[6].ms, 5);
}

// A recording's clock and speed fill in only what the command line left open, and only what is
// taken is checked.
TEST(EventsFile, ARecordingsSettingsFillWhatTheCommandLineLeftOpen) {
  std::string speed, clock;
  takeRecordedSettings(parseEvents("clock 2001-01-01 00:00:00\nspeed 5000\nspeed 7000\n"), speed,
                       clock);
  EXPECT_EQ(speed, "5000") << "the first speed line";
  EXPECT_EQ(clock, "2001-01-01 00:00:00");
  speed.clear();
  takeRecordedSettings(parseEvents("speed max\n"), speed, clock);
  EXPECT_EQ(speed, "max") << "a recording made at --speed max replays at it";

  const auto refused = parseEvents("speed 2000000000\nclock 2001-02-30 00:00:00\n");
  speed = "max";
  clock = "2000-01-01 00:00:00";
  EXPECT_NO_THROW(takeRecordedSettings(refused, speed, clock));
  EXPECT_EQ(speed, "max");
  EXPECT_EQ(clock, "2000-01-01 00:00:00");
  struct Case {
    const char *speed, *clock, *message;
  } cases[] = {
      {"", "2000-01-01 00:00:00",
       "events line 1: --speed wants a number from 1 to 1000000000, or max, not \"2000000000\""},
      {"max", "", "events line 2: clock wants YYYY-MM-DD HH:MM:SS, not \"2001-02-30 00:00:00\""},
  };
  for (const Case& c : cases) {
    speed = c.speed;
    clock = c.clock;
    try {
      takeRecordedSettings(refused, speed, clock);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const EventsError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

class FeedTest : public testing::ProgramTest {
 protected:
  // The program's input from this feed from now on.
  void useFeed(EventFeed feed) {
    backend_ = std::make_unique<HeadlessBackend>(std::move(feed));
    setBackend(backend_.get());
  }

 private:
  std::unique_ptr<HeadlessBackend> backend_;
};

// The check before a run reads the whole file, a line at a time, and stops at the first line
// the run could not take, naming it.
TEST_F(FeedTest, TheCheckBeforeTheRunNamesTheFirstBadLine) {
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_directory(dir / "sub.png");
  struct Case {
    const char* events;
    const char* message;
  } cases[] = {
      {"key a\n\nfly away\n", "events line 3: unknown event \"fly\""},
      {"wait 1\nshot missing/a.png\n", "events line 2: no folder missing for shot missing/a.png"},
      {"# pictures\nshot sub.png\n", "events line 2: shot sub.png is a folder"},
      {"wait 1\nspeed 5\n", "events line 2: speed only before the first event"},
      {"speed 2000000000\n", "events line 1: --speed wants a number from 1 to 1000000000"},
      {"clock 2001-02-30 00:00:00\n", "events line 1: clock wants YYYY-MM-DD HH:MM:SS"},
      {"wheel shift -2\nwheel up\n",
       "events line 2: wheel wants N or shift N, N the steps (up positive, not 0), not \"up\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    writeFile("events.txt", c.events);
    std::string speed, clock;
    try {
      checkEvents(EventsReader::ofFile(dir / "events.txt"), dir, speed, clock);
      ADD_FAILURE() << "accepted";
    } catch (const EventsError& error) {
      EXPECT_EQ(std::string(error.what()).find(c.message), 0u) << error.what();
    }
  }
  writeFile("events.txt", "clock 2001-01-01 00:00:00\nspeed 5000\nshot sub/a.png\nspeed 7\n");
  std::string speed, clock;
  EXPECT_THROW(checkEvents(EventsReader::ofFile(dir / "events.txt"), dir, speed, clock),
               EventsError)
      << "speed after the first event";
  writeFile("events.txt", "clock 2001-01-01 00:00:00\nspeed 5000\nshot sub/a.png\n");
  checkEvents(EventsReader::ofFile(dir / "events.txt"), dir, speed, clock);
  EXPECT_EQ(speed, "5000");
  EXPECT_EQ(clock, "2001-01-01 00:00:00");
}

TEST_F(FeedTest, AnEventsFileThatCannotBeReadSaysWhy) {
  struct Case {
    std::filesystem::path file;
    std::string message;
  } cases[] = {
      {"", "--events needs a file name"},
      {dir, "events file " + dir.string() + " is a folder"},
      {dir / "none.txt",
       "cannot read events file " + (dir / "none.txt").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      EventsReader::ofFile(c.file);
      ADD_FAILURE() << "opened";
    } catch (const EventsError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// A plain file is read as the feed needs its lines: a line added while the run goes is still
// taken, and a bad one then is the EventsError of its line, at the poll that reads it.
TEST_F(FeedTest, AFileIsReadAsTheFeedNeedsItsLines) {
  writeFile("events.txt", "key a\nkey b\n");
  useFeed(EventFeed(EventsReader::ofFile(dir / "events.txt")));
  const auto append = [this](const char* line) {
    std::ofstream(dir / "events.txt", std::ios::app) << line;
  };
  EXPECT_EQ(pollKey(), "a");
  append("key c\n");
  EXPECT_EQ(pollKey(), "b");
  EXPECT_EQ(pollKey(), "c");
  append("fly away\n");
  try {
    pollKey();
    ADD_FAILURE() << "accepted";
  } catch (const EventsError& error) {
    EXPECT_STREQ(error.what(), "events line 4: unknown event \"fly\"");
  }
}

// A pipe cannot be read twice: it is read whole once, and the check and the run share it.
TEST_F(FeedTest, APipeIsReadOnceForTheCheckAndTheRun) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::thread writer([this] { std::ofstream(dir / "pipe") << "# piped\nkey p\nkey q\n"; });
  EventsReader reader = EventsReader::ofFile(dir / "pipe");
  writer.join();
  std::string speed, clock;
  checkEvents(reader.again(), dir, speed, clock);
  useFeed(EventFeed(std::move(reader)));
  EXPECT_EQ(pollKey(), "p");
  EXPECT_EQ(pollKey(), "q");
  EXPECT_EQ(run([] { pollKey(); }), 2);
}

// A shot that cannot be saved is said, and the lines after it still reach the program.
TEST_F(FeedTest, AShotThatFailsIsSaidAndTheFeedGoesOn) {
  EventFeed feed(parseEvents("shot missing/a.png\nkey x\n"));
  feed.shotFolder = dir;
  std::vector<std::string> problems;
  feed.shotFailed = [&](const std::string& problem) { problems.push_back(problem); };
  bool heard = false;
  feed.afterShot = [&](const std::string&, const std::filesystem::path&) { heard = true; };
  useFeed(std::move(feed));
  EXPECT_EQ(pollKey(), "x") << "the line after the shot, at the same poll";
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].find("events line 1: cannot write screenshot " +
                             (dir / "missing" / "a.png").string() + ": No such file or directory"),
            0u)
      << problems[0];
  EXPECT_FALSE(heard) << "only a shot written is handed on";
}

// A recording's poll lines: what follows reaches the program at that poll, all of it together.
TEST_F(FeedTest, PollLinesGiveTheirInputAtThatPollTogether) {
  useEvents("poll 5\nmove 10 10\nkey a\nkey b\npoll 8\ndown left\npoll 9\n");
  for (int i = 0; i < 4; ++i) mouseRead();
  EXPECT_EQ(pollCount(), 4);
  EXPECT_EQ(Mouse.x, 0) << "nothing before poll 5";
  mouseRead();
  EXPECT_EQ(Mouse.x, 10);
  EXPECT_TRUE(keyWaiting()) << "both keys came with the move";
  mouseRead();
  mouseRead();
  EXPECT_EQ(Mouse.buttons, 0);
  EXPECT_EQ(pollKey(), "a") << "poll 8 is this one";
  EXPECT_EQ(Mouse.buttons, 1);
  // The last line is the poll the session ended at: the run ends there.
  EXPECT_EQ(run([] { mouseRead(); }), 2);
  EXPECT_TRUE(keyWaiting()) << "b is still in the buffer";
  EXPECT_EQ(pollCount(), 9);
}

TEST_F(FeedTest, OneInputEventAPoll) {
  useEvents("move 100 50\ndown left\nkey x\nup left\nmove 1 1\n");
  MouseReading r = mouseRead();
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(mouseRead().buttons, 1);
  EXPECT_EQ(mouseRead().buttons, 1);  // the key went to the buffer
  EXPECT_EQ(mouseRead().buttons, 0);
  EXPECT_EQ(pollKey(), "x") << "the key waited in the buffer while only the mouse was polled";
  EXPECT_EQ(Mouse.x, 1) << "the key poll took the next line too";
  EXPECT_EQ(run([] { mouseRead(); }), 2) << "the poll after the last line ends the run";
}

TEST_F(FeedTest, WaitHoldsLaterLinesBack) {
  useEvents("wait 500\nkey a\n");
  const double start = clockSeconds();
  while (pollKey().empty()) {
  }
  EXPECT_GE(clockSeconds() - start, 0.5);
  EXPECT_LT(clockSeconds() - start, 0.51);
}

TEST_F(FeedTest, ShotIsTakenAtTheNextPollAndRelativeToTheFolder) {
  useEvents("key a\nshot first.png\nkey b\nshot second.png\n");
  pollKey();
  EXPECT_FALSE(fileExists("first.png"));
  pollKey();  // the shot, then "key b" at the same poll
  EXPECT_TRUE(fileExists("first.png"));
  EXPECT_FALSE(fileExists("second.png"));
  EXPECT_EQ(run([] { pollKey(); }), -1);
  EXPECT_TRUE(fileExists("second.png"));
  EXPECT_EQ(run([] { pollKey(); }), 2);
}

// A backend that keeps no files of its own (the web page) takes each shot from afterShot, once
// it is written, under the name the events file gave it.
TEST_F(FeedTest, AfterShotHearsOfEachShotOnceItIsWritten) {
  EventFeed feed(parseEvents("shot a.png\nkey x\nshot b.png\n"));
  feed.shotFolder = dir;
  std::vector<std::string> heard;
  feed.afterShot = [&](const std::string& name, const std::filesystem::path& file) {
    EXPECT_EQ(file, dir / name);
    EXPECT_TRUE(std::filesystem::exists(file)) << name;
    heard.push_back(name);
  };
  feed.atPoll();
  EXPECT_EQ(heard, std::vector<std::string>{"a.png"});
  feed.atPoll();
  EXPECT_EQ(heard, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_THROW(feed.atPoll(), ProgramEnd);
}

TEST_F(FeedTest, VirtualClockIsRepeatable) {
  auto measure = [this] {
    resetPacing();
    useEvents("wait 1234\nkey a\n");
    while (pollKey().empty()) {
    }
    return clockSeconds();
  };
  EXPECT_EQ(measure(), measure());
}

// A virtual wait jumps the clock over the passes of a loop that only polls, to exactly where
// polling pass by pass would have brought it; a loop that does anything else between its polls
// (draws, looks at the clock, takes keys) goes round pass by pass as before.
TEST_F(FeedTest, AVirtualWaitSkipsOnlyPassesThatOnlyPoll) {
  struct Run {
    double clock;
    int passes;
  };
  const auto untilKey = [this](const std::function<void()>& pass) {
    resetPacing();
    clearKeyBuffer();
    useEvents("wait 1000\nkey a\nwait 60000\n");  // the last line outlasts any pass
    int passes = 0;
    while (pollKey().empty()) {
      pass();
      ++passes;
    }
    return Run{clockSeconds(), passes};
  };
  // Looking at the clock charges nothing, so this loop polls at the same moments as a quiet
  // one, but one pass at a time.
  const Run looking = untilKey([] { clockSeconds(); });
  const Run quiet = untilKey([] {});
  EXPECT_GT(looking.passes, 40000);
  EXPECT_LT(quiet.passes, 100);
  EXPECT_EQ(quiet.clock, looking.clock);

  const Run drawing = untilKey([] { plot(5, 5, 1); });
  EXPECT_GT(drawing.passes, 40000);
  // A loop that waits (a host program followed in real time), even with runs of polls between
  // its waits, goes round pass by pass.
  const Run waiting = untilKey([] {
    waitSeconds(0.001);
    for (int i = 0; i < 15; ++i) mouseRead();
  });
  EXPECT_GT(waiting.passes, 500);
  EXPECT_GE(waiting.clock, 1.0);

  // A key waiting in the buffer may be taken by the loop at any pass: nothing is skipped.
  resetPacing();
  clearKeyBuffer();
  pushKey("k");
  useEvents("wait 1000\nmove 1 1\n");
  int passes = 0;
  while (mouseRead().x != 1) ++passes;
  EXPECT_GT(passes, 40000);
  EXPECT_TRUE(keyWaiting());

  // A sleep in a wait still ends on time.
  resetPacing();
  clearKeyBuffer();
  useEvents("wait 1000\nkey a\n");
  sleepSeconds(0.25f);
  EXPECT_GE(clockSeconds(), 0.25);
  EXPECT_LT(clockSeconds(), 0.251);
}

// A loop that polls twice a pass (the mouse, then the keys) sees an input at the same poll and
// in the same call whether a wait skips its passes or not: a skip never stops halfway through
// a pass. The loop that looks at the clock is the one that goes round pass by pass.
TEST_F(FeedTest, AVirtualWaitSkipsWholePassesOfALoopThatPollsTwice) {
  struct Seen {
    int64_t poll;
    bool byMouse;
    bool operator==(const Seen&) const = default;
  };
  const auto firstSeen = [this](int ms, bool lookAtClock) {
    resetPacing();
    clearKeyBuffer();
    mouseSetButtons(0);
    useEvents("wait " + std::to_string(ms) + "\ndown left\nwait 60000\n");
    for (;;) {
      if (mouseRead().buttons) return Seen{pollCount(), true};
      pollKey();
      if (lookAtClock) clockSeconds();
      // The button came at the key poll: the next mouse read sees it.
      if (Mouse.buttons) return Seen{pollCount(), false};
    }
  };
  for (int ms : {1, 2, 3, 10, 501, 999, 1000, 1001, 1234}) {
    const Seen polled = firstSeen(ms, true);
    const Seen skipped = firstSeen(ms, false);
    EXPECT_EQ(skipped.poll, polled.poll) << "wait " << ms;
    EXPECT_EQ(skipped.byMouse, polled.byMouse) << "wait " << ms;
  }
}

// sleepSeconds makes the passes the events cannot reach at once: it ends at the poll and the
// clock that polling pass by pass reaches, whether the time runs out, a key ends it, or a
// recording's poll line brings the key.
TEST_F(FeedTest, ASleepEndsWhereSleepingPassByPassWould) {
  struct End {
    int64_t poll;
    double clock;
    bool keyLeft;
    bool operator==(const End&) const = default;
  };
  const auto sleepWith = [this](const char* events, float seconds, bool passByPass) {
    resetPacing();
    clearKeyBuffer();
    useEvents(events);
    if (passByPass) {
      const double start = clockSeconds();
      for (;;) {
        if (!pollKey().empty()) break;
        if (clockSeconds() - start >= seconds) break;
      }
    } else {
      sleepSeconds(seconds);
    }
    return End{pollCount(), clockSeconds(), keyWaiting()};
  };
  const struct Case {
    const char* events;
    float seconds;
  } cases[] = {
      {"wait 3001\n", 3},
      {"wait 1000\nkey a\nwait 60000\n", 0.5f},
      {"wait 1000\nkey a\nwait 60000\n", 2},
      {"wait 1\nkey a\nwait 60000\n", 0.1f},
      {"poll 12345\nkey a\npoll 999999\n", 1},
      {"poll 12345\nkey a\npoll 999999\n", 0.2f},
      {"move 1 1\nwait 333\nkey a\nwait 60000\n", 0.7f},
  };
  for (const Case& c : cases) {
    const End polled = sleepWith(c.events, c.seconds, true);
    const End skipped = sleepWith(c.events, c.seconds, false);
    EXPECT_EQ(skipped, polled) << c.events << "sleep " << c.seconds;
  }
}

}  // namespace
}  // namespace zavo
