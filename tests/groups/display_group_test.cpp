// The display group on its own: drawn, then shot through the PNG encoder its build links, in
// a program that links no group above the display but for the default backend.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/capture/screenshot.h"
#include "console/display/vga.h"

namespace zavo {
namespace {

// The PNG file as RGB pixels, read with the host's libpng; empty when it cannot be read.
std::vector<Rgb> readPng(const std::filesystem::path& path, int& width, int& height) {
  std::vector<Rgb> pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<size_t>(width) * height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  return pixels;
}

bool samePixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Rgb& p, const Rgb& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b;
  });
}

TEST(DisplayGroup, DrawsAndShootsTheShownPictureInEachGraphicsMode) {
  const std::filesystem::path shot =
      std::filesystem::temp_directory_path() / ("display_group_" + std::to_string(::getpid()));
  for (int mode : {13, 12}) {
    setScreenMode(mode);
    fillBox(10, 20, 60, 40, 4);
    drawLine(0, 0, 100, 70, 14);
    EXPECT_EQ(readPixel(30, 30), 4) << "mode " << mode;
    EXPECT_EQ(readPixel(0, 0), 14) << "mode " << mode;
    EXPECT_EQ(readPixel(200, 150), 0) << "mode " << mode;

    std::vector<Rgb> shown(static_cast<size_t>(Vga.width) * Vga.height);
    renderShownPicture(shown);
    saveScreenshot(shot);
    int width = 0, height = 0;
    const std::vector<Rgb> saved = readPng(shot, width, height);
    EXPECT_EQ(width, Vga.width) << "mode " << mode;
    EXPECT_EQ(height, Vga.height) << "mode " << mode;
    EXPECT_TRUE(samePixels(saved, shown)) << "mode " << mode;
  }
  std::filesystem::remove(shot);
}

}  // namespace
}  // namespace zavo
