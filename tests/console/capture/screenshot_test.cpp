// Screenshots: the PNG decodes back to the shown picture, and the file appears whole or not at
// all -- nothing half-written, and no temporary left behind either way.
#include "console/capture/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

class ScreenshotTest : public ProgramTest {
 protected:
  std::vector<std::string> namesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The file read back with libpng's own reader, as RGB rows.
std::vector<Rgb> decodePng(const std::filesystem::path& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) throw std::runtime_error("no PNG");
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  std::vector<Rgb> pixels(static_cast<size_t>(width) * height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error("bad PNG");
  return pixels;
}

bool samePixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Rgb& p, const Rgb& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b;
  });
}

TEST_F(ScreenshotTest, DecodesToTheShownPictureInEachModeAndReplacesAnOlderFile) {
  for (int mode : {13, 12, 0}) {
    setScreenMode(mode);
    // Something other than a blank screen: every colour of the mode along the rows.
    const int colours = mode == 13 ? 256 : 16;
    for (int i = 0; i < Vga.width * Vga.height && mode != 0; ++i)
      Vga.pixels[i] = static_cast<uint8_t>((i * 7 + i / Vga.width) % colours);
    std::vector<Rgb> shown(static_cast<size_t>(Vga.width) * Vga.height);
    renderShownPicture(shown);

    writeFile("shot.png", "an older file, longer than nothing and not a PNG");
    saveScreenshot(dir / "shot.png");
    int width = 0, height = 0;
    const std::vector<Rgb> saved = decodePng(dir / "shot.png", width, height);
    EXPECT_EQ(width, Vga.width) << "mode " << mode;
    EXPECT_EQ(height, Vga.height) << "mode " << mode;
    EXPECT_TRUE(samePixels(saved, shown)) << "mode " << mode;
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"shot.png"}) << "mode " << mode;
  }
}

TEST_F(ScreenshotTest, AFailedWriteLeavesNoFileAndNoTemporary) {
  setScreenMode(13);
  // A folder in the way of the name, and a folder that does not exist.
  std::filesystem::create_directory(dir / "taken.png");
  EXPECT_THROW(saveScreenshot(dir / "taken.png"), std::runtime_error);
  EXPECT_THROW(saveScreenshot(dir / "missing" / "shot.png"), std::runtime_error);
  EXPECT_EQ(namesInDir(), std::vector<std::string>{"taken.png"});
  EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.png"));
}

// Stretched to the 4:3 picture: a 640x400 text screen's rows and a 320x200 screen's pixels
// land where a monitor showed them, nearest pixel.
TEST(ScaledPicture, StretchesEveryModeToFourByThree) {
  struct Case {
    int width, height, scale;
    int outX, outY;    // a pixel of the result
    int fromX, fromY;  // the picture's pixel it shows
  } cases[] = {
      {640, 480, 2, 1279, 959, 639, 479},  {640, 480, 2, 3, 5, 1, 2},
      {640, 400, 2, 0, 959, 0, 399},       {640, 400, 2, 0, 12, 0, 5},
      {320, 200, 3, 1919, 1439, 319, 199}, {320, 200, 3, 6, 8, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<Rgb> picture(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        picture[static_cast<size_t>(y) * c.width + x] =
            Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y)};
      }
    }
    const std::vector<Rgb> out = scaledPicture(picture, c.width, c.height, c.scale);
    ASSERT_EQ(out.size(), static_cast<size_t>(640 * c.scale) * 480 * c.scale);
    const Rgb got = out[static_cast<size_t>(c.outY) * 640 * c.scale + c.outX];
    EXPECT_EQ(got.r | got.g << 8, c.fromX & 0xFFFF) << c.width << "x" << c.height;
    EXPECT_EQ(got.b, c.fromY & 0xFF) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace zavo
