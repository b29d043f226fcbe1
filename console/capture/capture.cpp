/*
 * Passes each presented picture to the films, and queued tones to both the WAV and the films. It
 * also starts and ends the clip for the window's key. No state is kept here: whether a film runs
 * is asked of the video functions each time, so the key, the closing window and the title agree.
 */
#include "console/capture/capture.h"

#include <cstdio>
#include <optional>

#include "console/capture/video.h"
#include "console/capture/wav.h"
#include "console/pacing.h"
#include "console/services.h"

namespace zavo {

void picturePresented(double seconds, bool keep) {
  videoPresent(seconds, keep);
}

// The WAV gets the tones alone; the films also need the clock's time, to place them against the
// pictures.
void tonesQueued(std::span<const Tone> tones) {
  recordWavTones(tones);
  videoTones(tones, clockSeconds());
}

namespace fs = std::filesystem;

fs::path nextScreenshotName(const fs::path& folder, std::string_view ending) {
  for (int n = 1; n <= 9999; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "zavo%04d", n);
    const std::string name = number + std::string(ending);
    const fs::path path = folder.empty() ? fs::path(name) : folder / name;
    std::error_code error;
    // A name whose check fails counts as taken, so an unreadable folder ends in an empty path.
    if (!fs::exists(path, error) && !error) return path;
  }
  return {};
}

// The film of --video runs on from the run's start to its end either way.
std::string toggleClip(const fs::path& folder) {
  if (videoRunning(Film::Clip)) {
    const std::string name = videoFile(Film::Clip);
    return finishVideo(Film::Clip) ? "clip saved " + name
                                   : "clip " + name + " not written completely";
  }
  const fs::path name = nextScreenshotName(folder, ".gif");
  const auto problem = name.empty() ? std::optional<std::string>("no free name")
                                    : startVideo(name.string(), Film::Clip);
  return problem ? "no clip: " + *problem : std::string();
}

bool endClip() {
  // finishVideo is called only when a clip runs; no clip counts as success.
  if (!videoRunning(Film::Clip) || finishVideo(Film::Clip)) return true;
  std::fprintf(stderr, "zavo: the clip %s was not written completely\n",
               videoFile(Film::Clip).c_str());
  return false;
}

std::string filmsRunningText() {
  const bool session = videoRunning(Film::Session), clip = videoRunning(Film::Clip);
  std::string text;
  if (session || clip) text = "recording ";
  if (session) text += fs::path(videoFile(Film::Session)).filename().string();
  if (session && clip) text += " and ";
  if (clip) text += "clip " + fs::path(videoFile(Film::Clip)).filename().string();
  return text;
}

}  // namespace zavo
