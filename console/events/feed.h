// The events of an events file applied at the program's polls, by whichever backend runs: the
// headless one on its virtual clock, the window and the page in real time.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/events/events.h"

namespace zavo {

// Applies events at polls: a mouse event changes the pointer, a key goes into the keyboard
// buffer; a wait holds later lines back until its time has passed on the run's clock; a shot
// is saved at the poll after the line before it. The poll after the last line ends the program
// with status 2.
class EventFeed {
 public:
  EventFeed() = default;
  explicit EventFeed(std::vector<InputEvent> events) : events_(events.begin(), events.end()) {}
  // The events read from the reader a line at a time, as the polls need them.
  explicit EventFeed(EventsReader reader) : reader_(std::move(reader)) {}
  // Deals with due lines at a poll; throws ProgramEnd{kEventsRanOut} once every line has been dealt
  // with.
  void atPoll();
  // How many of the coming polls will deal with no line: those a started wait or a later poll
  // line holds back.
  int64_t quietPolls();
  bool finished() { return !current(); }
  // Relative shot files are saved in this folder (the folder the program was started from).
  std::filesystem::path shotFolder;
  // Called with the shot line's name and the file written, once it is written: a backend
  // without a host folder for the files (the web page) hands them on from here.
  std::function<void(const std::string& name, const std::filesystem::path& file)> afterShot;
  // Called with the reason when a shot could not be saved; the run goes on. Unset, the reason
  // goes to standard error.
  std::function<void(const std::string& problem)> shotFailed;

 private:
  // The event to deal with next, read when needed; null when none is left.
  const InputEvent* current();
  void advance() { events_.pop_front(); }
  void takeShot(const InputEvent& event);

  std::deque<InputEvent> events_;  // the events of the lines read and not yet dealt with
  std::optional<EventsReader> reader_;
  bool waiting_ = false;
  double waitFrom_ = 0;
  double waitUntil_ = 0;
};

}  // namespace zavo
