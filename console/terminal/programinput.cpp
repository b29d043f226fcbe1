// The unread bytes are what was sent last, as the line discipline keeps them: the same bytes, but
// for CR taken as LF (and the other way round) and for lines it edited (erase, kill). When they
// are the end of what was sent in that sense, each byte's mark says what it is; otherwise each
// answer sent among the last bytes is looked for in them as a whole, in the order sent.
#include "console/terminal/programinput.h"

#include <algorithm>

namespace zavo {

namespace {

// The front is given back only once it is as large as what waits behind it (and not tiny), so
// every byte is moved at most once on average.
constexpr size_t kCompactAfter = 4096;

constexpr char kKey = 0, kAnswer = 1;

void keepSent(ProgramInput& input, std::string_view bytes, std::string_view marks) {
  input.sentBytes.append(bytes);
  input.sentAnswers.append(marks);
  if (input.sentBytes.size() > 2 * kProgramInputSentKept) {
    const size_t drop = input.sentBytes.size() - kProgramInputSentKept;
    input.sentBytes.erase(0, drop);
    input.sentAnswers.erase(0, drop);
  }
}

bool sameByteRead(char sent, char read) {
  const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  return sent == read || (lineEnd(sent) && lineEnd(read));
}

// Whether `unread` is the end of what was sent, byte for byte as the line discipline keeps it.
bool endOfSent(const ProgramInput& input, std::string_view unread) {
  const std::string_view sent = input.sentBytes;
  if (unread.size() > sent.size()) return false;
  return std::equal(unread.begin(), unread.end(), sent.end() - std::ptrdiff_t(unread.size()),
                    [](char read, char sentByte) { return sameByteRead(sentByte, read); });
}

// The answers among the last bytes sent (each a run of bytes marked so) looked for in `unread`
// in the order they were sent, each after the one before.
std::string withoutAnswersFound(const ProgramInput& input, std::string_view unread) {
  std::string keys(unread);
  const std::string& marks = input.sentAnswers;
  size_t at = 0;
  for (size_t begin = marks.size() - std::min(marks.size(), unread.size() + kCompactAfter);
       begin < marks.size();) {
    if (marks[begin] != kAnswer) {
      ++begin;
      continue;
    }
    size_t end = begin;
    while (end < marks.size() && marks[end] == kAnswer) ++end;
    const std::string_view answer = std::string_view(input.sentBytes).substr(begin, end - begin);
    if (const size_t found = keys.find(answer, at); found != std::string::npos) {
      keys.erase(found, answer.size());
      at = found;
    }
    begin = end;
  }
  return keys;
}

}  // namespace

void queueProgramInput(ProgramInput& input, std::string_view more, bool answer) {
  const size_t waiting = input.bytes.size() - input.sent;
  const size_t room = kProgramInputBound - std::min(waiting, kProgramInputBound);
  const std::string_view taken = more.substr(0, room);
  input.bytes.append(taken);
  input.answers.append(taken.size(), answer ? kAnswer : kKey);
  input.largest = std::max(input.largest, input.bytes.size() - input.sent);
}

std::string_view waitingProgramInput(const ProgramInput& input) {
  return std::string_view(input.bytes).substr(input.sent);
}

void programInputSent(ProgramInput& input, size_t count) {
  count = std::min(count, input.bytes.size() - input.sent);
  keepSent(input, std::string_view(input.bytes).substr(input.sent, count),
           std::string_view(input.answers).substr(input.sent, count));
  input.sent += count;
  if (input.sent == input.bytes.size()) {
    input.bytes.clear();
    input.answers.clear();
    input.sent = 0;
  } else if (input.sent >= kCompactAfter && input.sent >= input.bytes.size() - input.sent) {
    input.bytes.erase(0, input.sent);
    input.answers.erase(0, input.sent);
    input.sent = 0;
  }
}

std::string keysLeftUnread(const ProgramInput& input, std::string_view unread) {
  if (!endOfSent(input, unread)) return withoutAnswersFound(input, unread);
  std::string keys;
  const size_t first = input.sentAnswers.size() - unread.size();
  for (size_t i = 0; i < unread.size(); ++i)
    if (input.sentAnswers[first + i] == kKey) keys += unread[i];
  return keys;
}

}  // namespace zavo
