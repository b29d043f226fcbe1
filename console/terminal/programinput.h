// What waits to be sent to a host program (the keys typed, the terminal's answers to its
// questions) while the program does not read. A program that asks and never reads would make
// it grow without end: it keeps 64 KB at most, drops what comes beyond, and gives up what was
// sent in linear time however it is taken in pieces.
//
// The answers are the asking program's alone: what it leaves unread when it ends goes back to
// the keyboard as keys typed ahead, and the answers among it are told apart from the keys by
// what was sent (the last bytes sent are kept, each marked key or answer), and dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavo {

inline constexpr size_t kProgramInputBound = 64 * 1024;
// The bytes sent kept to tell the unread ones apart: more than a pseudo-terminal holds unread.
inline constexpr size_t kProgramInputSentKept = 16 * 1024;

struct ProgramInput {
  std::string bytes;
  std::string answers;  // one a byte of `bytes`: 1 where it is part of an answer
  size_t sent = 0;      // bytes at the front already sent
  size_t largest = 0;   // the most that ever waited at once
  // The last bytes sent, and their marks.
  std::string sentBytes, sentAnswers;
};

// Joins what may wait: as much of `more` as the bound leaves room for. `answer`: the terminal's
// answer to a question of the program, not keys.
void queueProgramInput(ProgramInput& input, std::string_view more, bool answer = false);
std::string_view waitingProgramInput(const ProgramInput& input);
// The first `count` waiting bytes were sent.
void programInputSent(ProgramInput& input, size_t count);
// What of `unread` (what the program left in its input when it ended) was typed, without the
// answers it never read.
std::string keysLeftUnread(const ProgramInput& input, std::string_view unread);

}  // namespace zavo
