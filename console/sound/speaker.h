// The PC speaker as the backends sound it: square waves at a fixed rate, from a queue of tones
// that the audio output drains.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "console/backend.h"

namespace zavo {

// The wave keeps its phase from tone to tone and fractions of a sample carry over, so
// that many short tones add up to their exact length.
constexpr int kSpeakerRate = 44100;
constexpr int16_t kSpeakerAmplitude = 3000;  // quiet: about a tenth of full scale

struct SpeakerQueue {
  struct Part {
    double frequency;
    int64_t samples;
  };
  std::deque<Part> parts;
  uint32_t phase = 0;      // where the wave is in its period, a whole period being 2^32
  double sampleCarry = 0;  // the fraction of a sample owed by earlier tones
};
// Frequencies that cannot sound at this rate (0 and below, or at or above half the rate) are
// silence; a negative or not-a-number length is none.
void queueSpeakerTone(SpeakerQueue& queue, const Tone& tone);
// Fills `out` from the queue, taking what it plays; silence once the queue is empty.
void fillSpeakerSamples(SpeakerQueue& queue, std::span<int16_t> out);

}  // namespace zavo
