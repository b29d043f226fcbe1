#include "console/backends/headless/headless.h"

#include <algorithm>

#include "console/pacing.h"

namespace zavo {

double HeadlessBackend::monotonicSeconds() {
  return clockSeconds();
}

void HeadlessBackend::queueTones(std::span<const Tone> tones) {
  double total = 0;
  for (const Tone& tone : tones) {
    if (tone.seconds > 0) total += tone.seconds;
  }
  soundEnds_ = std::max(soundEnds_, clockSeconds()) + total;
}

double HeadlessBackend::queuedSoundSeconds() {
  return std::max(0.0, soundEnds_ - clockSeconds());
}

}  // namespace zavo
