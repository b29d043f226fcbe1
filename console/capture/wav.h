// The recording of everything the speaker plays (--wav): startWavRecording and
// finishWavRecording are in console/services.h.
#pragma once

#include <span>

#include "console/backend.h"

namespace zavo {

constexpr int kWavRate = 44100;

// Appends the tones to the recording, if one is being made, as the speaker's square wave.
void recordWavTones(std::span<const Tone> tones);

}  // namespace zavo
