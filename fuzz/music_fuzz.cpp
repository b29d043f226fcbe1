// libFuzzer over the music parser on arbitrary texts. A text is either refused with "Illegal
// function call" or gives notes a speaker can play: frequencies of the 84 notes or silence,
// finite lengths of at most an hour, and settings within their ranges. Anything else (a crash,
// a sanitizer report, another error, a hang) is a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/error.h"
#include "console/sound/music.h"

namespace {

bool playable(const zavo::MusicNote& note) {
  const bool pitch = note.frequency == 0 || (note.frequency >= zavo::noteFrequency(1) - 1e-9 &&
                                             note.frequency <= zavo::noteFrequency(84) + 1e-9);
  auto length = [](double s) { return std::isfinite(s) && s >= 0 && s <= 3600; };
  return pitch && length(note.soundSeconds) && length(note.silentSeconds) &&
         (note.frequency != 0 || note.soundSeconds == 0);
}

bool inRange(const zavo::MusicState& s) {
  return s.tempo >= 32 && s.tempo <= 255 && s.length >= 1 && s.length <= 64 && s.octave >= 0 &&
         s.octave <= 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view tune(reinterpret_cast<const char*>(data), size);
  zavo::MusicState state;
  try {
    for (const zavo::MusicNote& note : zavo::parseMusic(tune, state)) {
      if (!playable(note)) std::abort();
    }
  } catch (const zavo::RuntimeError& error) {
    if (error.number() != zavo::kIllegalFunctionCall) std::abort();
  }
  if (!inRange(state)) std::abort();
  return 0;
}
