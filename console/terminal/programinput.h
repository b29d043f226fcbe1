// What waits to be sent to a host program (the keys typed, the terminal's answers to its
// questions) while the program does not read. A program that asks and never reads would make
// it grow without end: it keeps 64 KB at most, drops what comes beyond, and gives up what was
// sent in linear time however it is taken in pieces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavo {

inline constexpr size_t kProgramInputBound = 64 * 1024;

struct ProgramInput {
  std::string bytes;
  size_t sent = 0;     // bytes at the front already sent
  size_t largest = 0;  // the most that ever waited at once
};

// Joins what may wait: as much of `more` as the bound leaves room for.
void queueProgramInput(ProgramInput& input, std::string_view more);
std::string_view waitingProgramInput(const ProgramInput& input);
// The first `count` waiting bytes were sent.
void programInputSent(ProgramInput& input, size_t count);

}  // namespace zavo
