// What a session gives out besides its screen and its speaker: the film of --video, the clip of
// the window's key, the WAV of --wav, the screenshots. The films and the WAV are fed from two
// moments only: a picture presented (every backend calls picturePresented as it shows one,
// headless at every poll and shot) and tones queued for the speaker (tonesQueued in
// console/services.h, which the music calls beside the backend's queue). Screenshots are taken
// when asked for (a key, an events line) of the picture shown, by saveScreenshot.
#pragma once

namespace zavo {

// The picture shown now, at `seconds` on the run's clock, to every film running; `keep` when a
// screenshot is taken of it, which then is a frame of its own.
void picturePresented(double seconds, bool keep = false);

}  // namespace zavo
