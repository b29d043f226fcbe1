#include <algorithm>
#include <cmath>

#include "console/backends/sdl/sdl_backend.h"

namespace zavo {

namespace {

PictureBox centred(int outWidth, int outHeight, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

// Every mode is shown at 4:3, the shape of the monitor it was drawn for.
PictureBox fourByThree(int outWidth, int outHeight) {
  if (outWidth * 3 <= outHeight * 4)
    return centred(outWidth, outHeight, outWidth, outWidth * 3 / 4);
  return centred(outWidth, outHeight, outHeight * 4 / 3, outHeight);
}

}  // namespace

PictureBox pictureBox(int outWidth, int outHeight, int pictureWidth, int pictureHeight,
                      bool integerScaling) {
  if (!integerScaling || pictureWidth <= 0 || pictureHeight <= 0) {
    return fourByThree(outWidth, outHeight);
  }
  // Whole factors across and down. How far a shape is from 4:3 is measured as a ratio, so
  // that too wide and too tall by the same factor count alike; of equal shapes the larger wins.
  int bestAcross = 0, bestDown = 0;
  double bestMiss = 0;
  for (int across = 1; across * pictureWidth <= outWidth; ++across) {
    for (int down = 1; down * pictureHeight <= outHeight; ++down) {
      const double shape =
          static_cast<double>(across * pictureWidth) / (down * pictureHeight) / (4.0 / 3.0);
      const double miss = std::abs(std::log(shape));
      const bool larger = across * down > bestAcross * bestDown;
      if (bestAcross == 0 || miss < bestMiss - 1e-9 || (miss < bestMiss + 1e-9 && larger)) {
        bestAcross = across;
        bestDown = down;
        bestMiss = miss;
      }
    }
  }
  if (bestAcross == 0) return fourByThree(outWidth, outHeight);
  return centred(outWidth, outHeight, bestAcross * pictureWidth, bestDown * pictureHeight);
}

DesktopPoint desktopPointAt(const PictureBox& box, double outX, double outY) {
  const int x = static_cast<int>(std::floor((outX - box.x) * 640.0 / box.width));
  const int y = static_cast<int>(std::floor((outY - box.y) * 480.0 / box.height));
  return {std::clamp(x, 0, 639), std::clamp(y, 0, 479)};
}

}  // namespace zavo
