// Screenshots: the PNG decodes back to the shown picture, and the file appears whole or not at
// all -- nothing half-written, and no temporary left behind either way.
#include "console/display/screenshot.h"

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

}  // namespace
}  // namespace zavo
