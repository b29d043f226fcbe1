// What waits for a host program: bounded, in order, and a program that floods the terminal
// with questions it never reads the answers to leaves no more than the bound waiting.
#include "console/terminal/programinput.h"

#include <sys/stat.h>

#include <string>

#include "console/interpreter/interpreter.h"
#include "console/terminal/session.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

TEST(ProgramInput, KeepsItsOrderAcrossPartialSendsAndDropsBeyondTheBound) {
  ProgramInput input;
  std::string expected;
  // Taken in uneven pieces while more comes, the bytes leave in the order they came.
  for (int n = 0; n < 2000; ++n) {
    const std::string piece = std::to_string(n) + ",";
    queueProgramInput(input, piece);
    expected += piece;
    if (n % 3 == 0) programInputSent(input, 5);
  }
  std::string sent;
  while (!waitingProgramInput(input).empty()) {
    const std::string_view waiting = waitingProgramInput(input);
    const size_t count = std::min<size_t>(waiting.size(), 7);
    sent.append(waiting.substr(0, count));
    programInputSent(input, count);
  }
  // What was sent in the loop above went first, from the front of `expected`.
  EXPECT_TRUE(expected.ends_with(sent));
  EXPECT_TRUE(input.bytes.empty()) << "all sent: nothing is kept";

  // Full: what passes the bound is dropped; once some is sent there is room again.
  ProgramInput full;
  queueProgramInput(full, std::string(kProgramInputBound - 10, 'a'));
  queueProgramInput(full, std::string(100, 'b'));
  EXPECT_EQ(waitingProgramInput(full).size(), kProgramInputBound);
  EXPECT_EQ(waitingProgramInput(full).substr(kProgramInputBound - 10), std::string(10, 'b'));
  programInputSent(full, 100);
  queueProgramInput(full, "cc");
  EXPECT_EQ(waitingProgramInput(full).size(), kProgramInputBound - 98);
  EXPECT_TRUE(waitingProgramInput(full).ends_with("bcc"));
  EXPECT_EQ(full.largest, kProgramInputBound);
}

// What a program left unread, told apart: the answers among it go, the keys stay, whether the
// line discipline kept the bytes as sent (CR as LF) or edited the line.
TEST(ProgramInput, TellsTheKeysLeftUnreadFromTheAnswers) {
  ProgramInput input;
  queueProgramInput(input, "ls\r");
  queueProgramInput(input, "\x1b[1;4R", true);
  queueProgramInput(input, "ve");
  queueProgramInput(input, "\x1bP1$r1;30r\x1b\\", true);
  queueProgramInput(input, "r\r");
  programInputSent(input, 3);
  programInputSent(input, waitingProgramInput(input).size());
  struct Case {
    const char* what;
    std::string unread, keys;
  };
  const Case cases[] = {
      {"all of it, CR as LF", "\x1b[1;4Rve\x1bP1$r1;30r\x1b\\r\n", "ver\n"},
      {"the end only", "\x1b\\r\r", "r\r"},
      {"nothing", "", ""},
      {"a line edited", "\x1b[1;4Rx\x1bP1$r1;30r\x1b\\r\n", "xr\n"},
      {"keys that look like an answer, edited", "\x1b[1;4Rv\x1b[1;4R", "v\x1b[1;4R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keysLeftUnread(input, c.unread), c.keys);
  }
}

class FloodTest : public testing::ProgramTest {};

// A program in raw mode asks where the cursor is and what the terminal is, again and again,
// and never reads: megabytes of answers, of which only the bound waits.
TEST_F(FloodTest, AnswersAProgramNeverReadsStayBounded) {
  writeFile("flood.sh",
            "#!/bin/sh\n"
            "stty raw -echo\n"
            "q='\\033[c\\033[6n'\n"
            "q=\"$q$q$q$q$q$q$q$q\"\n"
            "i=0\n"
            "while [ $i -lt 20000 ]; do printf \"$q$q\"; i=$((i + 1)); done\n");
  ::chmod((dir / "flood.sh").c_str(), 0755);
  useEvents("wait 20000\n");
  EXPECT_EQ(run([] { runCommand(".\\flood.sh"); }), -1);
  EXPECT_GE(largestWaitingInputOfLastProgram(), kProgramInputBound / 2)
      << "the answers piled up as far as the bound";
  EXPECT_LE(largestWaitingInputOfLastProgram(), kProgramInputBound);
}

}  // namespace
}  // namespace zavo
