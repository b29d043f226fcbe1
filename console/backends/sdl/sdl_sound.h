// The window's speaker: the square wave through the library's audio device, at the window's
// volume, muted by the host's key. Without a device the tones still take their time, silently.
#pragma once

#include <SDL.h>

#include <span>

#include "console/backend.h"
#include "console/sound/speaker.h"

namespace zavo {

struct SdlSound {
  SDL_AudioDeviceID device = 0;
  int volume = 100;    // 0 to 100
  bool muted = false;  // read by the audio thread under the device's lock
  SpeakerQueue speaker;
  double soundEnds = 0;  // seconds on the sound's clock at which the queued tones end
};

// Opens the device, or says once on standard error that there is none. `sound` stays where it
// is for as long as the device is open: the audio thread reads it.
void openSdlSound(SdlSound& sound, int volume, bool muted);
void closeSdlSound(SdlSound& sound);
// The tones after those still sounding, `now` being the sound's clock.
void queueSdlTones(SdlSound& sound, std::span<const Tone> tones, double now);
double sdlQueuedSeconds(const SdlSound& sound, double now);
// Sound off or on; the state after.
bool toggleSdlMute(SdlSound& sound);
// While the machine is paused the device stops where it is.
void pauseSdlSound(SdlSound& sound, bool paused);

}  // namespace zavo
