// The headless backend: no window, no audio device, input from an events file, the virtual
// clock of console/pacing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace zavo {

struct InputEvent {
  enum class Kind { move, down, up, key, wait, shot, poll, clock, speed } kind;
  int x = 0, y = 0;    // move
  int button = 0;      // down/up: 1 left, 2 right (the button mask bit)
  std::string key;     // key: the PC key text
  int ms = 0;          // wait
  std::string file;    // shot; clock: its text
  int64_t number = 0;  // poll: the poll's number; speed: units a second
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

// One event a line; blank lines and lines starting with '#' are skipped; "click X Y" becomes
// three events and "type TEXT" one key event a character.
std::vector<InputEvent> parseEvents(std::string_view text);
std::vector<InputEvent> readEventsFile(const std::filesystem::path& path);
// A shot into a folder that does not exist is refused before the run starts, not at its end.
void checkShotFolders(const std::vector<InputEvent>& events, const std::filesystem::path& base);

// Applies events at polls: a mouse event changes the pointer, a key goes into the keyboard
// buffer; a wait holds later lines back until its time has passed on the run's clock; a shot
// is saved at the poll after the line before it. The poll after the last line ends the program
// with status 2. Works with the window backend too (EventFeed below).
class EventFeed {
 public:
  EventFeed() = default;
  explicit EventFeed(std::vector<InputEvent> events) : events_(std::move(events)) {}
  // Deals with due lines at a poll; throws ProgramEnd{2} once every line has been dealt with.
  void atPoll();
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<InputEvent>& events() const { return events_; }
  // Relative shot files are saved in this folder (the folder the program was started from).
  std::filesystem::path shotFolder;
  // Called with the shot line's name and the file written, once it is written: a backend
  // without a host folder for the files (the web page) hands them on from here.
  std::function<void(const std::string& name, const std::filesystem::path& file)> afterShot;

 private:
  std::vector<InputEvent> events_;
  size_t next_ = 0;
  bool waiting_ = false;
  double waitUntil_ = 0;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(EventFeed feed = {}) : feed_(std::move(feed)) {}
  bool realTime() const override { return false; }
  void deliverInput() override { feed_.atPoll(); }
  void present() override {}
  double monotonicSeconds() override;
  void idle(double) override {}
  // The tones play on the virtual clock, one after another, silently.
  void queueTones(std::span<const Tone> tones) override;
  double queuedSoundSeconds() override;
  EventFeed& feed() { return feed_; }

 private:
  EventFeed feed_;
  double soundEnds_ = 0;  // the clock second at which the queued tones have played
};

}  // namespace zavo
