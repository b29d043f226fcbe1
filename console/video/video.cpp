#include "console/video/video.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "console/display/vga.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "console/video/video_writer.h"

namespace zavo {

namespace {

struct VideoState {
  std::unique_ptr<VideoWriter> writer;
  std::vector<Rgb> shown;   // the picture at the screen's own size
  std::vector<Rgb> scaled;  // and at the film's
  std::vector<Rgb> last;    // the last picture handed to the writer
  double soundEnds = 0;     // when the tones queued so far stop sounding
  // What the last picture was made from: the same again needs no new one.
  uint64_t frameVersion = 0;
  bool pointerShown = false;
  int pointerX = -1, pointerY = -1;
  int mode = -1;
};

VideoState Video;

// As the window shows it: the whole screen stretched to 4:3, each film pixel the screen pixel
// it falls on.
void scalePicture(int width, int height) {
  Video.scaled.resize(static_cast<size_t>(kVideoWidth) * kVideoHeight);
  for (int y = 0; y < kVideoHeight; ++y) {
    const Rgb* row = &Video.shown[static_cast<size_t>(y * height / kVideoHeight) * width];
    Rgb* out = &Video.scaled[static_cast<size_t>(y) * kVideoWidth];
    for (int x = 0; x < kVideoWidth; ++x) out[x] = row[x * width / kVideoWidth];
  }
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

std::optional<std::string> startVideo(const std::string& path) {
  finishVideo();
  for (const WriterKind& kind : kWriters) {
    if (!path.ends_with(kind.ending)) continue;
    std::string problem;
    Video = VideoState{};
    Video.writer = kind.open(path, problem);
    if (!Video.writer) return problem;
    videoPresent(false);
    return std::nullopt;
  }
  return "a video file ends in .gif, .mkv, .mp4 or .webm";
}

bool videoRunning() {
  return Video.writer != nullptr;
}

void videoPresent(bool keep) {
  if (!Video.writer) return;
  const bool pointer = mousePointerShown();
  if (!keep && !Video.last.empty() && Vga.frameVersion == Video.frameVersion &&
      Vga.mode == Video.mode && pointer == Video.pointerShown &&
      (!pointer || (Mouse.x == Video.pointerX && Mouse.y == Video.pointerY)))
    return;
  Video.frameVersion = Vga.frameVersion;
  Video.mode = Vga.mode;
  Video.pointerShown = pointer;
  Video.pointerX = Mouse.x;
  Video.pointerY = Mouse.y;
  const int width = Vga.width, height = Vga.height;
  Video.shown.resize(static_cast<size_t>(width) * height);
  renderShownPicture(Video.shown);
  scalePicture(width, height);
  const bool same =
      Video.scaled.size() == Video.last.size() &&
      std::memcmp(Video.scaled.data(), Video.last.data(), Video.scaled.size() * sizeof(Rgb)) == 0;
  if (same && !keep) return;
  Video.last = Video.scaled;
  Video.writer->picture(Video.last, clockSeconds(), keep);
}

void videoTones(std::span<const Tone> tones) {
  if (!Video.writer) return;
  double at = std::max(Video.soundEnds, clockSeconds());
  for (const Tone& tone : tones) {
    if (tone.seconds <= 0) continue;
    Video.writer->tone(tone.frequency, at, tone.seconds);
    at += tone.seconds;
  }
  Video.soundEnds = at;
}

bool finishVideo() {
  if (!Video.writer) return true;
  videoPresent(false);
  const bool fine = Video.writer->finish(std::max(clockSeconds(), Video.soundEnds));
  Video = VideoState{};
  return fine;
}

}  // namespace zavo
