// The events file: its lines read into events, and the checks a run makes of them before it
// starts (see feed.h for how they are applied, recorder.h for how --record writes one).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

struct InputEvent {
  enum class Kind { move, down, up, key, wait, shot, poll, clock, speed } kind;
  int x = 0, y = 0;   // move
  int button = 0;     // down/up: 1 left, 2 right (the button mask bit)
  std::string key;    // key: the PC key text
  int ms = 0;         // wait
  std::string file;   // shot: the file as the line names it
  int64_t poll = 0;   // poll: the poll's number
  std::string clock;  // clock: the start as the line gives it, checked when it is taken
  int64_t speed = 0;  // speed: work units a second
  // After a `poll` line the input lines up to the next poll or wait reach the program at that
  // one poll together, as a recording saw them arrive.
  bool together = false;
  int line = 0;  // the line of the events file
};

// A malformed events line: the message names the line number.
class EventsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws the EventsError of that line.
[[noreturn]] void malformedLine(int line, const std::string& what);

// One event a line; blank lines and lines starting with '#' are skipped; "click X Y" becomes
// three events and "type TEXT" one key event a character.
std::vector<InputEvent> parseEvents(std::string_view text);
std::vector<InputEvent> readEventsFile(const std::filesystem::path& path);

// A shot into a folder that does not exist is refused before the run starts, not at its end.
void checkShotFolders(const std::vector<InputEvent>& events, const std::filesystem::path& base);

// The speed text of --speed and of the config file: a number of work units a second, up to
// kMaxSpeed ("max" is the caller's).
std::optional<int64_t> speedOfText(const std::string& text);
std::string speedProblem(const std::string& text);

// A recording's own speed and clock start (its first `speed` and `clock` lines) fill in those
// of `speed` and `clock` that are empty; one the command line would refuse is an EventsError
// naming its line.
void takeRecordedSettings(const std::vector<InputEvent>& events, std::string& speed,
                          std::string& clock);

}  // namespace zavo
