// The backends behind one small interface: the window (SDL), headless, and the web page. Only
// the console talks to the backend; nothing above console/ knows which one runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zavo {

// One sound of the speaker: a square wave of this frequency (0: silence) for this long.
struct Tone {
  double frequency;
  double seconds;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // True for a window that runs in real time; false for headless (the virtual clock).
  virtual bool realTime() const = 0;
  // Called at every input poll: puts due input into the keyboard buffer and the mouse driver.
  virtual void deliverInput() = 0;
  // Shows the current picture and the pointer (only when something changed, if it likes), and
  // hands each picture it shows to the capture (console/capture: picturePresented).
  virtual void present() = 0;
  // Real-time backends: seconds on a monotonic clock, and a sleep of up to `seconds` that
  // wakes early when input arrives. Headless: the virtual clock does both.
  virtual double monotonicSeconds() = 0;
  virtual void idle(double seconds) = 0;
  // How many of the coming polls surely bring no input: a headless feed knows (its next line
  // is a wait or a later poll); a real-time backend with no feed of its own says "any number",
  // since what the user does wakes it from idle().
  virtual int64_t quietPollsAhead() { return 0; }
  // Real-time backends: the program goes round a loop that only polls, so nothing changes for
  // it until input comes. Sleeps until input arrives or the backend has something due (a
  // change to show), with no timer where it can; returns the seconds slept (0: not at all).
  virtual double restUntilInput() { return 0; }
  // Real-time backends: a descriptor (the running host program's output) whose data, or whose
  // hang-up, ends a sleep of idle() or restUntilInput() as input does; -1 for none. The
  // backend lets go of the one before before this returns.
  virtual void wakeOnReadable(int /*descriptor*/) {}
  // Sound: tones to play after those already queued, and how long the queue still sounds. The
  // music gives the same tones to the capture itself; a backend only sounds them.
  virtual void queueTones(std::span<const Tone> tones) = 0;
  virtual double queuedSoundSeconds() = 0;
  // False for a backend that starts no host programs: the command interpreter then knows only
  // its built-in commands. (A build without them at all, the page, says so in terminal/session.h.)
  virtual bool runsHostPrograms() const { return true; }
  // Text selected on the screen (UTF-8): the window makes it the X selection and the
  // clipboard's. Headless keeps it for itself.
  virtual void copyText(std::string_view text) { copied_ = text; }
  const std::string& copiedText() const { return copied_; }

 private:
  std::string copied_;
};

// The backend in use; a headless one with no events until the program sets its own.
Backend& backend();
void setBackend(Backend* backend);

}  // namespace zavo
