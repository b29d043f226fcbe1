// What a session gives out besides its screen and its speaker: the film of --video, the clip of
// the window's key, the WAV of --wav, the screenshots. The films and the WAV are fed from two
// moments only: a picture presented (every backend calls picturePresented as it shows one,
// headless at every poll and shot) and tones queued for the speaker (tonesQueued in
// console/services.h, which the music calls beside the backend's queue). Screenshots are taken
// when asked for (a key, an events line) of the picture shown, by saveScreenshot.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zavo {

// The picture shown now, at `seconds` on the run's clock, to every film running; `keep` when a
// screenshot is taken of it, which then is a frame of its own.
void picturePresented(double seconds, bool keep = false);

// The next zavoNNNN.png (or another ending: the clips' .gif) that does not exist yet in the
// folder (empty: the working folder); empty when all are taken.
std::filesystem::path nextScreenshotName(const std::filesystem::path& folder,
                                         std::string_view ending = ".png");

// The window's clip key: ends the clip running, or starts one into the next free zavoNNNN.gif
// of `folder`. What to tell the user; empty when a clip started (the films' text says so).
std::string toggleClip(const std::filesystem::path& folder);
// A clip still running when the window closes is ended whole, as the key would have; false
// (said on standard error) when it was not written completely.
bool endClip();
// Which films run, for the window's title: "recording film.gif and clip zavo0002.gif", or
// empty when none does.
std::string filmsRunningText();

}  // namespace zavo
