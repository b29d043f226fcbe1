#include "console/capture/video.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "console/capture/shown.h"
#include "console/capture/video_writer.h"
#include "console/display/vga.h"
#include "console/machine_part.h"
#include "console/pacing.h"

namespace zavo {

namespace {

struct VideoState {
  std::unique_ptr<VideoWriter> writer;
  std::vector<Rgb> shown;   // the picture at the screen's own size
  std::vector<Rgb> scaled;  // and at the film's
  std::vector<Rgb> last;    // the last picture handed to the writer
  double soundEnds = 0;     // when the tones queued so far stop sounding
  // The clock's time at the film's start: a clip starts at its own second 0 (the session's
  // film starts with the run, at the clock's own 0).
  double origin = 0;
  std::string path;
  // What the last picture was made from: the same again needs no new one.
  ShownPicture made;

  bool operator==(const VideoState&) const = default;
};

// The session's film and the clip. A film under way is finished at a reset, as at the end of
// the run, before the screen it shows goes back to power-on.
void finishFilms();

using FilmPair = std::array<VideoState, 2>;
MachinePart<FilmPair> FilmsPart{"films", MachineLayer::capture, finishFilms};
FilmPair& Films = FilmsPart.value;

VideoState& filmState(Film film) {
  return Films[film == Film::Clip ? 1 : 0];
}

// As the window shows it: the whole screen stretched to 4:3, each film pixel the screen pixel
// it falls on.
void scalePicture(VideoState& video, int width, int height) {
  video.scaled.resize(static_cast<size_t>(kVideoWidth) * kVideoHeight);
  for (int y = 0; y < kVideoHeight; ++y) {
    const Rgb* row = &video.shown[static_cast<size_t>(y * height / kVideoHeight) * width];
    Rgb* out = &video.scaled[static_cast<size_t>(y) * kVideoWidth];
    for (int x = 0; x < kVideoWidth; ++x) out[x] = row[x * width / kVideoWidth];
  }
}

void presentTo(VideoState& video, double seconds, bool keep) {
  if (!video.writer) return;
  if (!keep && !video.last.empty() && !changedSinceShown(video.made)) return;
  video.made = shownPictureNow();
  const int width = Vga.width, height = Vga.height;
  video.shown.resize(static_cast<size_t>(width) * height);
  renderShownPicture(video.shown);
  scalePicture(video, width, height);
  const bool same =
      video.scaled.size() == video.last.size() &&
      std::memcmp(video.scaled.data(), video.last.data(), video.scaled.size() * sizeof(Rgb)) == 0;
  if (same && !keep) return;
  video.last = video.scaled;
  video.writer->picture(video.last, seconds - video.origin, keep);
}

struct WriterKind {
  const char* ending;
  std::unique_ptr<VideoWriter> (*open)(const std::string& path, std::string& problem);
};

constexpr WriterKind kWriters[] = {
    {".gif", openGifVideo},
    {".mkv", openAvVideo},
    {".mp4", openAvVideo},
    {".webm", openAvVideo},
};

}  // namespace

std::optional<std::string> startVideo(const std::string& path, Film film) {
  finishVideo(film);
  VideoState& video = filmState(film);
  for (const WriterKind& kind : kWriters) {
    if (!path.ends_with(kind.ending)) continue;
    std::string problem;
    video = VideoState{};
    if (film == Film::Clip) video.origin = clockSeconds();
    video.writer = kind.open(path, problem);
    if (!video.writer) return problem;
    video.path = path;
    presentTo(video, clockSeconds(), false);
    return std::nullopt;
  }
  return "a video file ends in .gif, .mkv, .mp4 or .webm";
}

bool videoRunning(Film film) {
  return filmState(film).writer != nullptr;
}

std::string videoFile(Film film) {
  return filmState(film).path;
}

void videoPresent(double seconds, bool keep) {
  for (VideoState& video : Films) presentTo(video, seconds, keep);
}

void videoTones(std::span<const Tone> tones, double seconds) {
  for (VideoState& video : Films) {
    if (!video.writer) continue;
    double at = std::max(video.soundEnds, seconds - video.origin);
    for (const Tone& tone : tones) {
      if (tone.seconds <= 0) continue;
      video.writer->tone(tone.frequency, at, tone.seconds);
      at += tone.seconds;
    }
    video.soundEnds = at;
  }
}

bool finishVideo(Film film) {
  VideoState& video = filmState(film);
  if (!video.writer) return true;
  presentTo(video, clockSeconds(), false);
  const bool fine = video.writer->finish(std::max(clockSeconds() - video.origin, video.soundEnds));
  video = VideoState{};
  return fine;
}

namespace {

void finishFilms() {
  finishVideo(Film::Clip);
  finishVideo(Film::Session);
  Films = FilmPair{};
}

}  // namespace

}  // namespace zavo
