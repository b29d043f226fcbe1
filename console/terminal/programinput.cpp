#include "console/terminal/programinput.h"

#include <algorithm>

namespace zavo {

namespace {

// The front is given back only once it is as large as what waits behind it (and not tiny), so
// every byte is moved at most once on average.
constexpr size_t kCompactAfter = 4096;

}  // namespace

void queueProgramInput(ProgramInput& input, std::string_view more) {
  const size_t waiting = input.bytes.size() - input.sent;
  const size_t room = kProgramInputBound - std::min(waiting, kProgramInputBound);
  input.bytes.append(more.substr(0, room));
  input.largest = std::max(input.largest, input.bytes.size() - input.sent);
}

std::string_view waitingProgramInput(const ProgramInput& input) {
  return std::string_view(input.bytes).substr(input.sent);
}

void programInputSent(ProgramInput& input, size_t count) {
  input.sent = std::min(input.sent + count, input.bytes.size());
  if (input.sent == input.bytes.size()) {
    input.bytes.clear();
    input.sent = 0;
  } else if (input.sent >= kCompactAfter && input.sent >= input.bytes.size() - input.sent) {
    input.bytes.erase(0, input.sent);
    input.sent = 0;
  }
}

}  // namespace zavo
