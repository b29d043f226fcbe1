// The headless backend: no window, no audio device, input from an events file, the virtual
// clock of console/pacing.
#pragma once

#include <span>

#include "console/backend.h"
#include "console/events/feed.h"

namespace zavo {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(EventFeed feed = {});
  bool realTime() const override { return false; }
  // What the program drew up to a poll is shown at it, on the virtual clock.
  void deliverInput() override;
  // The virtual clock's presents go to the capture (the films of --video).
  void present() override;
  double monotonicSeconds() override;
  void idle(double) override {}
  int64_t quietPollsAhead() override { return feed_.quietPolls(); }
  // The tones play on the virtual clock, one after another, silently.
  void queueTones(std::span<const Tone> tones) override;
  double queuedSoundSeconds() override;
  EventFeed& feed() { return feed_; }

 private:
  EventFeed feed_;
  double soundEnds_ = 0;  // the clock second at which the queued tones have played
};

}  // namespace zavo
