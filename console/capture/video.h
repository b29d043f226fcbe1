// --video: the session as a film. The capture (capture.h) hands over each picture presented
// and each tone queued; the film keeps the pictures that differ, at the run's clock (virtual when
// headless), and a writer chosen by the file's ending encodes them: an animated GIF of the
// screen's exact colours, or through libav a lossless film at 60 frames a second with the
// speaker as its sound.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "console/backend.h"

namespace zavo {

// Every picture of a film has this size: the 320x200 and 640x400 screens are scaled to it as
// the window scales them.
constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 480;

// Two films may run at once, each on its own: the session's, asked for on the command line and
// ended with the run, and a clip the user starts and stops in the window while it runs.
enum class Film { Session, Clip };

// Starts a film into `path`, its kind by its ending (.gif, .mkv, .mp4, .webm). The reason
// when it cannot be started (an ending with no writer, a file that cannot be made).
std::optional<std::string> startVideo(const std::string& path, Film film = Film::Session);
bool videoRunning(Film film = Film::Session);
// The file the film running is written to; empty when none runs.
std::string videoFile(Film film = Film::Session);
// The picture shown now, at `seconds` on the run's clock, if it differs from the last, to every
// film running; `keep` when a screenshot is taken of it, which then is a frame of its own.
// Called by the capture's presenter (capture.h), never by a backend itself.
void videoPresent(double seconds, bool keep = false);
// Tones queued at `seconds`: they sound after those queued before. Called by the capture's
// speaker path.
void videoTones(std::span<const Tone> tones, double seconds);
// Ends the film at the clock's time now; false when it was not written whole (a full disk).
bool finishVideo(Film film = Film::Session);

}  // namespace zavo
