/*
 * Renders the shown picture at the mode's size, stretches it when the scale is above 1, encodes it
 * as PNG and passes the bytes on to be written.
 */
#include "console/capture/screenshot.h"

#include <stdexcept>
#include <vector>

#include "console/display/png.h"
#include "console/display/vga.h"

namespace zavo {

std::vector<Rgb> scaledPicture(const std::vector<Rgb>& picture, int width, int height, int scale) {
  const int outWidth = 640 * scale, outHeight = 480 * scale;
  std::vector<Rgb> out(static_cast<size_t>(outWidth) * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    // The division rounds down, so the source row stays below height: with 200 rows at scale 1,
    // output row 479 reads 479 * 200 / 480 = 199.
    const Rgb* from = &picture[static_cast<size_t>(y * height / outHeight) * width];
    Rgb* to = &out[static_cast<size_t>(y) * outWidth];
    for (int x = 0; x < outWidth; ++x) to[x] = from[x * width / outWidth];
  }
  return out;
}

void saveScaledScreenshot(const std::filesystem::path& path, int scale) {
  int width = Vga.width, height = Vga.height;
  std::vector<Rgb> picture(static_cast<size_t>(width) * height);
  renderShownPicture(picture);
  if (scale > 1) {
    picture = scaledPicture(picture, width, height, scale);
    width = 640 * scale;
    height = 480 * scale;
  }
  std::vector<unsigned char> bytes;
  // Encoding comes before any writing, so a failure here leaves a file already at path untouched.
  if (!encodePng(picture, width, height, bytes))
    throw std::runtime_error("cannot write screenshot " + path.string());
  writeScreenshotFile(path, bytes);
}

void saveScreenshot(const std::filesystem::path& path) {
  saveScaledScreenshot(path, 1);
}

}  // namespace zavo
