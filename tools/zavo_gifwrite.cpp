// zavo-gifwrite: makes the sample pictures with the project's own GIF writer.
//
//   zavo-gifwrite splash OUT.gif              the 320x200 start-up picture
//   zavo-gifwrite bars OUT.gif                a small 64x40 colour-bar picture
//   zavo-gifwrite rings OUT.gif               a small interlaced 96x60 picture
//   zavo-gifwrite ppm IN.ppm OUT.gif [-i]     a binary PPM of at most 256 colours
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gifwriter.h"

namespace zavo {
namespace {

struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);

  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void set(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = colour;
  }
  void colour(int index, double r, double g, double b) {
    palette[index * 3] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
    palette[index * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
    palette[index * 3 + 2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
  }
  // A ramp of count entries from one colour to another.
  void ramp(int first, int count, const double from[3], const double to[3]) {
    for (int i = 0; i < count; ++i) {
      const double t = count > 1 ? double(i) / (count - 1) : 0;
      colour(first + i, from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
             from[2] + (to[2] - from[2]) * t);
    }
  }
};

// 4x4 ordered dithering, so that ramps of 32 entries still look smooth.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int dithered(double level, int x, int y, int count) {
  const double scaled = std::clamp(level, 0.0, 1.0) * (count - 1);
  int base = static_cast<int>(scaled);
  if (scaled - base > (kBayer[y & 3][x & 3] + 0.5) / 16.0) ++base;
  return std::min(base, count - 1);
}

// A 5x7 font for the few letters the pictures need; bit 4 is the left column.
const std::map<char, std::array<uint8_t, 7>>& letters() {
  static const std::map<char, std::array<uint8_t, 7>> table = {
      {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
      {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
      {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
      {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
      {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
      {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
      {' ', {0, 0, 0, 0, 0, 0, 0}},
  };
  return table;
}

bool letterCell(char c, int column, int row) {
  auto found = letters().find(c);
  if (found == letters().end() || column < 0 || column > 4 || row < 0 || row > 6) return false;
  return (found->second[row] >> (4 - column)) & 1;
}

// Is (x, y) inside the text drawn with its top left at (left, top), cells of scale pixels,
// letters 6 cells apart? The corners of each cell are bevelled for a softer look.
bool inText(const std::string& text, int left, int top, int scale, int x, int y) {
  if (x < left || y < top) return false;
  const int cellX = (x - left) / scale, cellY = (y - top) / scale;
  const size_t index = cellX / 6;
  if (index >= text.size()) return false;
  return letterCell(text[index], cellX % 6, cellY);
}

// The start-up picture: a sunset over a grid plain with the program's name.
Canvas splash() {
  Canvas c(320, 200);
  // 0-63 sky, 64-95 sun, 96-127 plain, 128-159 letters, 160-175 shadow, 176-191 grid glow.
  const double skyTop[3] = {8, 4, 40}, skyMid[3] = {90, 20, 110}, skyLow[3] = {250, 110, 80};
  c.ramp(0, 32, skyTop, skyMid);
  c.ramp(32, 32, skyMid, skyLow);
  const double sunTop[3] = {255, 240, 120}, sunLow[3] = {255, 60, 140};
  c.ramp(64, 32, sunTop, sunLow);
  const double plainFar[3] = {60, 10, 70}, plainNear[3] = {10, 0, 25};
  c.ramp(96, 32, plainFar, plainNear);
  const double letterTop[3] = {255, 255, 230}, letterLow[3] = {255, 150, 30};
  c.ramp(128, 32, letterTop, letterLow);
  const double shadowFar[3] = {20, 0, 30}, shadowNear[3] = {0, 0, 0};
  c.ramp(160, 16, shadowFar, shadowNear);
  const double gridFar[3] = {120, 40, 160}, gridNear[3] = {255, 80, 220};
  c.ramp(176, 16, gridFar, gridNear);
  c.colour(255, 255, 255, 255);

  const int horizon = 128;
  const double sunX = 160, sunY = 112, sunR = 58;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int colour;
      if (y < horizon) {
        colour = dithered(double(y) / horizon, x, y, 64);
        const double dx = x - sunX, dy = y - sunY;
        if (dx * dx + dy * dy < sunR * sunR) {
          // Bands cut into the lower half of the sun, wider towards the horizon.
          const double below = (y - (sunY - 8)) / (horizon - (sunY - 8));
          const bool band = below > 0 && std::fmod(y - (sunY - 8), 9.0) < 1 + below * 5;
          if (!band)
            colour = 64 + dithered((y - (sunY - sunR)) / (horizon - (sunY - sunR)), x, y, 32);
        }
      } else {
        // The plain: perspective grid lines that brighten towards the viewer.
        const double depth = double(y - horizon) / (200 - horizon);  // 0 far, 1 near
        colour = 96 + dithered(depth, x, y, 32);
        // A line wherever the distance (across) or the sideways offset (along) crosses a
        // whole step between this pixel and its neighbour.
        const auto distance = [&](int row) { return std::floor(300.0 / (row - horizon + 6)); };
        const auto offset = [&](int column) {
          return std::floor((column - 159.5) / (y - horizon + 6) * 1.4);
        };
        const bool across = distance(y) != distance(y + 1);
        const bool along = offset(x) != offset(x + 1);
        if (across || along || y == horizon) colour = 176 + dithered(depth, x, y, 16);
      }
      c.set(x, y, colour);
    }
  }

  // The name, with a drop shadow, its letters shaded from top to bottom.
  const std::string name = "ZAVO";
  const int scale = 9, textWidth = (6 * 4 - 1) * scale, textTop = 26;
  const int textLeft = (320 - textWidth) / 2;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (inText(name, textLeft, textTop, scale, x - 4, y - 4) &&
          !inText(name, textLeft, textTop, scale, x, y)) {
        c.set(x, y, 160 + dithered(double(y - textTop) / (7 * scale), x, y, 16));
      }
      if (inText(name, textLeft, textTop, scale, x, y)) {
        const bool edge = !inText(name, textLeft, textTop, scale, x - 1, y - 1);
        c.set(x, y, edge ? 255 : 128 + dithered(double(y - textTop) / (7 * scale), x, y, 32));
      }
    }
  }
  // A subtitle on the plain.
  const std::string subtitle = "DESKTOP SHELL";
  const int subScale = 2, subLeft = (320 - (6 * int(subtitle.size()) - 1) * subScale) / 2;
  for (int y = 170; y < 190; ++y)
    for (int x = 0; x < 320; ++x) {
      if (inText(subtitle, subLeft, 174, subScale, x - 1, y - 1)) c.set(x, y, 175);
      if (inText(subtitle, subLeft, 174, subScale, x, y)) c.set(x, y, 255);
    }
  return c;
}

Canvas bars() {
  Canvas c(64, 40);
  for (int i = 0; i < 16; ++i)
    c.colour(i, (i & 4 ? 170 : 0) + (i & 8 ? 85 : 0), (i & 2 ? 170 : 0) + (i & 8 ? 85 : 0),
             (i & 1 ? 170 : 0) + (i & 8 ? 85 : 0));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) c.set(x, y, y < 30 ? x / 4 : 15 - x / 4);
  return c;
}

Canvas rings() {
  Canvas c(96, 60);
  const double inner[3] = {20, 40, 120}, outer[3] = {240, 220, 90};
  c.ramp(0, 64, inner, outer);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 96; ++x) {
      const double d = std::hypot(x - 48.0, (y - 30.0) * 1.2);
      c.set(x, y, static_cast<int>(std::fmod(d * 3, 64.0)));
    }
  return c;
}

bool readPpm(const std::string& path, Canvas& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  in >> magic >> w >> h >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || w <= 0 || h <= 0 || w > 65535 || h > 65535)
    return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!in) return false;
  out = Canvas(w, h);
  std::map<uint32_t, int> colours;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint32_t key = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    auto [at, added] = colours.emplace(key, static_cast<int>(colours.size()));
    if (added && colours.size() > 256) return false;
    if (added) out.colour(at->second, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    out.pixels[i] = static_cast<uint8_t>(at->second);
  }
  return true;
}

int writePicture(const Canvas& canvas, const std::string& path, bool interlaced) {
  GifPicture picture;
  picture.screenWidth = canvas.width;
  picture.screenHeight = canvas.height;
  picture.palette = canvas.palette;
  picture.width = canvas.width;
  picture.height = canvas.height;
  picture.interlaced = interlaced;
  picture.pixels = canvas.pixels;
  std::ofstream out(path, std::ios::binary);
  out << writeGif(picture);
  if (!out) {
    std::cerr << "zavo-gifwrite: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace zavo

int main(int argc, char** argv) {
  using namespace zavo;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "splash") return writePicture(splash(), args[1], false);
  if (args.size() == 2 && args[0] == "bars") return writePicture(bars(), args[1], false);
  if (args.size() == 2 && args[0] == "rings") return writePicture(rings(), args[1], true);
  if ((args.size() == 3 || (args.size() == 4 && args[3] == "-i")) && args[0] == "ppm") {
    Canvas canvas(1, 1);
    if (!readPpm(args[1], canvas)) {
      std::cerr << "zavo-gifwrite: " << args[1] << " is not a binary PPM of 256 colours or fewer\n";
      return 1;
    }
    return writePicture(canvas, args[2], args.size() == 4);
  }
  std::cerr << "usage: zavo-gifwrite splash|bars|rings OUT.gif\n"
               "       zavo-gifwrite ppm IN.ppm OUT.gif [-i]\n";
  return 64;
}
