// The events file: its lines read into events, and the checks a run makes of them before it
// starts (see feed.h for how they are applied, recorder.h for how --record writes one).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// A `speed max` line: no pacing, as --speed max.
constexpr int64_t kUnlimitedSpeed = 0;

struct InputEvent {
  enum class Kind { move, down, up, wheel, key, paste, wait, shot, poll, clock, speed, end } kind;
  int x = 0, y = 0;    // move
  int button = 0;      // down/up: 1 left, 2 right (the button mask bit)
  bool shift = false;  // down/up/wheel: Shift held with the button or the turn
  int wheel = 0;       // wheel: steps, up positive
  std::string key;     // key: the PC key text; paste: the text pasted (UTF-8)
  int ms = 0;          // wait
  std::string file;    // shot: the file as the line names it
  int64_t poll = 0;    // poll: the poll's number
  std::string clock;   // clock: the start as the line gives it, checked when it is taken
  int64_t speed = 0;   // speed: work units a second, or kUnlimitedSpeed (`speed max`)
  int status = 0;      // end: the status the run ends with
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

// The text of a `paste` line and back: "\\n" a line end, "\\r" a carriage return, "\\t" a tab,
// "\\\\" a backslash, "\\xHH" any other byte; everything else as it is.
std::string pasteTextOfLine(std::string_view args, int line);
std::string pasteLineOfText(std::string_view text);

// One event a line; blank lines and lines starting with '#' are skipped; "click X Y" becomes
// three events and "type TEXT" one key event a character.
std::vector<InputEvent> parseEvents(std::string_view text);

// An events file read a line at a time, as its events are wanted, so that a long file costs
// no more memory than its longest line.
class EventsReader {
 public:
  // Over a text in memory.
  explicit EventsReader(std::string text);
  // Over a file. A plain file is read from the disk as the lines are wanted; anything else (a
  // pipe, a device), which cannot be read twice, is read whole here. An EventsError names what
  // is wrong with the name (empty, a folder, not readable).
  static EventsReader ofFile(const std::filesystem::path& path);
  // A new reader of the same lines from the first (a plain file opened again).
  EventsReader again() const;
  // Appends the events of the next line that has any; false when no line is left. Throws
  // the EventsError of a malformed line.
  bool readLine(std::deque<InputEvent>& into);

 private:
  EventsReader() = default;
  bool nextText(std::string& line);

  std::filesystem::path path_;               // the plain file read, else empty
  std::unique_ptr<std::istream> file_;       // its stream
  std::shared_ptr<const std::string> text_;  // or the text in memory
  size_t at_ = 0;                            // where its next line starts
  int number_ = 0;
  bool together_ = false;  // input now comes together at a recording's poll
  bool begun_ = false;     // an event other than clock and speed has been read
};

// The check of a whole events file before the run, a line at a time and keeping none: every
// line well formed, every shot's folder there (shot names relative to `base`), and a
// recording's settings taken as takeRecordedSettings takes them. Throws the EventsError of the
// first bad line.
void checkEvents(EventsReader reader, const std::filesystem::path& base, std::string& speed,
                 std::string& clock);

// A shot into a folder that does not exist, or onto a folder, is refused before the run
// starts, not at its end.
void checkShotFolder(const InputEvent& event, const std::filesystem::path& base);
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
void takeRecordedSetting(const InputEvent& event, std::string& speed, std::string& clock);

}  // namespace zavo
