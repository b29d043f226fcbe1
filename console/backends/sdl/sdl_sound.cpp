#include "console/backends/sdl/sdl_sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/backends/sdl/sdl_backend.h"

namespace zavo {

namespace {

// The audio libraries below the library report a missing device on standard error, line after
// line: while the device is looked for, standard error goes nowhere, and zavo says it once.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

void fillAudio(void* data, Uint8* stream, int bytes) {
  auto* sound = static_cast<SdlSound*>(data);
  const std::span<int16_t> samples(reinterpret_cast<int16_t*>(stream),
                                   static_cast<size_t>(bytes) / sizeof(int16_t));
  fillSpeakerSamples(sound->speaker, samples);
  applyVolume(samples, sound->volume, sound->muted);
}

}  // namespace

void openSdlSound(SdlSound& sound, int volume, bool muted) {
  sound.volume = volume;
  sound.muted = muted;
  SDL_AudioSpec want{};
  want.freq = kSpeakerRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &fillAudio;
  want.userdata = &sound;
  std::string why;
  {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else {
      sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (!sound.device) why = SDL_GetError();
    }
  }
  // No sound card (a server without one, a test under a virtual display): the queue's timing
  // still runs, silently.
  if (!sound.device) {
    std::fprintf(stderr, "zavo: no sound device (%s); going on without sound\n", why.c_str());
    return;
  }
  SDL_PauseAudioDevice(sound.device, 0);
}

void closeSdlSound(SdlSound& sound) {
  if (sound.device) SDL_CloseAudioDevice(sound.device);
  sound.device = 0;
}

void queueSdlTones(SdlSound& sound, std::span<const Tone> tones, double now) {
  double total = 0;
  for (const Tone& tone : tones) {
    if (tone.seconds > 0) total += std::min(tone.seconds, 3600.0);
  }
  if (sound.device) {
    SDL_LockAudioDevice(sound.device);
    for (const Tone& tone : tones) queueSpeakerTone(sound.speaker, tone);
    SDL_UnlockAudioDevice(sound.device);
  }
  // Silent or not, the tones take their time in real time, after those still sounding.
  sound.soundEnds = std::max(sound.soundEnds, now) + total;
}

double sdlQueuedSeconds(const SdlSound& sound, double now) {
  return std::max(0.0, sound.soundEnds - now);
}

// The host's key, never the program's: a PC had no mute, so no program waits for this one.
bool toggleSdlMute(SdlSound& sound) {
  if (sound.device) SDL_LockAudioDevice(sound.device);
  sound.muted = !sound.muted;
  if (sound.device) SDL_UnlockAudioDevice(sound.device);
  return sound.muted;
}

void pauseSdlSound(SdlSound& sound, bool paused) {
  if (sound.device) SDL_PauseAudioDevice(sound.device, paused ? 1 : 0);
}

}  // namespace zavo
