// Screenshots: the shown picture as an 8-bit RGB PNG at the mode's own size.
#pragma once

#include <filesystem>
#include <vector>

namespace zavo {

// Throws std::runtime_error when the file cannot be written.
void saveScreenshot(const std::filesystem::path& path);

// The same picture at `scale` times 640x480, every mode stretched to that 4:3 shape as a
// monitor showed it (640x400 text too), by whole copies of pixels where the mode allows; at
// scale 1 the mode's own size, as saveScreenshot. Throws std::runtime_error.
void saveScaledScreenshot(const std::filesystem::path& path, int scale);

struct Rgb;
// A width x height picture stretched to 640*scale x 480*scale, nearest pixel.
std::vector<Rgb> scaledPicture(const std::vector<Rgb>& picture, int width, int height, int scale);

// An encoded picture written whole: into a temporary beside path (the same folder, so that the
// rename is atomic), then renamed over it. Whoever waits for the file -- a test, a viewer --
// sees no file or all of it, never a part. The temporary is gone again when anything fails.
// Throws std::runtime_error.
void writeScreenshotFile(const std::filesystem::path& path,
                         const std::vector<unsigned char>& bytes);

}  // namespace zavo
