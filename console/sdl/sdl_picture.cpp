#include <algorithm>
#include <cmath>

#include "console/sdl/sdl_backend.h"

namespace zavo {

// Every mode is shown at 4:3, the shape of the monitor it was drawn for: 320x200 and 640x400
// have tall pixels there.
PictureBox pictureBox(int outWidth, int outHeight, bool integerScaling) {
  int width = 0, height = 0;
  const int whole = std::min(outWidth / 640, outHeight / 480);
  if (integerScaling && whole >= 1) {
    width = 640 * whole;
    height = 480 * whole;
  } else if (outWidth * 3 <= outHeight * 4) {
    width = outWidth;
    height = outWidth * 3 / 4;
  } else {
    height = outHeight;
    width = outHeight * 4 / 3;
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

DesktopPoint desktopPointAt(const PictureBox& box, double outX, double outY) {
  const int x = static_cast<int>(std::floor((outX - box.x) * 640.0 / box.width));
  const int y = static_cast<int>(std::floor((outY - box.y) * 480.0 / box.height));
  return {std::clamp(x, 0, 639), std::clamp(y, 0, 479)};
}

const char* const kArrowShape[kArrowHeight] = {
    "#          ",  //
    "##         ",  //
    "#.#        ",  //
    "#..#       ",  //
    "#...#      ",  //
    "#....#     ",  //
    "#.....#    ",  //
    "#......#   ",  //
    "#.......#  ",  //
    "#........# ",  //
    "#.....#####",  //
    "#..#..#    ",  //
    "#.# #..#   ",  //
    "##  #..#   ",  //
    "#    #..#  ",  //
    "     #..#  ",  //
    "      #..# ",  //
    "      #..# ",  //
    "       ##  ",  //
};

}  // namespace zavo
