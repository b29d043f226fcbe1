#include "console/sound/speaker.h"

#include <algorithm>
#include <cmath>

namespace zavo {

namespace {
// No tone of the system lasts this long; a longer one is cut here so its samples stay countable.
constexpr double kLongestTone = 3600;
}  // namespace

void queueSpeakerTone(SpeakerQueue& queue, const Tone& tone) {
  const double seconds =
      std::clamp(std::isnan(tone.seconds) ? 0.0 : tone.seconds, 0.0, kLongestTone);
  const double exact = seconds * kSpeakerRate + queue.sampleCarry;
  // Rounding in the sums of many short lengths must not lose a sample now and then.
  const double whole = std::floor(exact + 1e-9);
  queue.sampleCarry = std::max(0.0, exact - whole);
  if (whole <= 0) return;
  const bool sounds = tone.frequency > 0 && tone.frequency < kSpeakerRate / 2.0;
  queue.parts.push_back({sounds ? tone.frequency : 0.0, static_cast<int64_t>(whole)});
}

void fillSpeakerSamples(SpeakerQueue& queue, std::span<int16_t> out) {
  size_t done = 0;
  while (done < out.size() && !queue.parts.empty()) {
    SpeakerQueue::Part& part = queue.parts.front();
    const size_t n = static_cast<size_t>(
        std::min<int64_t>(part.samples, static_cast<int64_t>(out.size() - done)));
    if (part.frequency == 0) {
      std::fill_n(out.begin() + done, n, int16_t{0});
    } else {
      // A fixed-point phase: the first half of each period high, the second low, no drift.
      const auto step =
          static_cast<uint32_t>(std::lround(part.frequency / kSpeakerRate * 4294967296.0));
      for (size_t k = 0; k < n; ++k) {
        out[done + k] = queue.phase < 0x80000000u ? kSpeakerAmplitude : int16_t(-kSpeakerAmplitude);
        queue.phase += step;
      }
    }
    done += n;
    part.samples -= static_cast<int64_t>(n);
    if (part.samples == 0) queue.parts.pop_front();
  }
  std::fill(out.begin() + done, out.end(), int16_t{0});
}

}  // namespace zavo
