#include "console/capture/capture.h"

#include "console/capture/video.h"
#include "console/capture/wav.h"
#include "console/pacing.h"
#include "console/services.h"

namespace zavo {

void picturePresented(double seconds, bool keep) {
  videoPresent(seconds, keep);
}

void tonesQueued(std::span<const Tone> tones) {
  recordWavTones(tones);
  videoTones(tones, clockSeconds());
}

}  // namespace zavo
