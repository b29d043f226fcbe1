/*
 * Runs without a window: polls and presents hand the picture to the capture, and sound is just an
 * end time on the virtual clock.
 */
#include "console/backends/headless/headless.h"

#include <algorithm>

#include "console/capture/capture.h"
#include "console/pacing.h"

namespace zavo {

// Each screenshot of the events file is a frame of the film.
HeadlessBackend::HeadlessBackend(EventFeed feed) : feed_(std::move(feed)) {
  if (!feed_.afterShot)
    feed_.afterShot = [](const auto&, const auto&) { picturePresented(clockSeconds(), true); };
}

void HeadlessBackend::deliverInput() {
  picturePresented(clockSeconds());
  feed_.atPoll();
}

void HeadlessBackend::present() {
  picturePresented(clockSeconds());
}

double HeadlessBackend::monotonicSeconds() {
  return clockSeconds();
}

void HeadlessBackend::queueTones(std::span<const Tone> tones) {
  double total = 0;
  for (const Tone& tone : tones) {
    if (tone.seconds > 0) total += tone.seconds;
  }
  // New tones follow those still sounding, or start now if the queue has run out: end 5, clock 7
  // and 2 seconds of tones give 9.
  soundEnds_ = std::max(soundEnds_, clockSeconds()) + total;
}

double HeadlessBackend::queuedSoundSeconds() {
  return std::max(0.0, soundEnds_ - clockSeconds());
}

}  // namespace zavo
