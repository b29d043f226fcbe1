// What a film's writer is given by the capture (console/capture/video.cpp): the pictures of the
// session, each with the time it was first shown, and the tones with the time they start.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "console/display/vga.h"

namespace zavo {

class VideoWriter {
 public:
  virtual ~VideoWriter() = default;
  // A picture of kVideoWidth x kVideoHeight shown from `seconds` on, until the next one; a
  // kept one (a screenshot was taken of it) is never merged with the next. Given again
  // unchanged only to be kept.
  virtual void picture(std::span<const Rgb> pixels, double seconds, bool keep) = 0;
  // A square wave of `frequency` (0: silence) from `start` for `seconds`.
  virtual void tone(double frequency, double start, double seconds) = 0;
  // Ends the film at `seconds`; false when it was not written whole.
  virtual bool finish(double seconds) = 0;
};

// Each is null, with `problem` set, when its file cannot be made.
std::unique_ptr<VideoWriter> openGifVideo(const std::string& path, std::string& problem);
std::unique_ptr<VideoWriter> openAvVideo(const std::string& path, std::string& problem);

}  // namespace zavo
