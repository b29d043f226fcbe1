// --video: the session as a film, each screenshot of the events file one of its pictures.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/zavo_command.h"

namespace zavo {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// Every picture the GIF shows, each frame drawn over the ones before, as 0xRRGGBB pixels.
std::vector<std::vector<uint32_t>> gifPictures(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return {};
  std::vector<std::vector<uint32_t>> pictures;
  if (DGifSlurp(gif) == GIF_OK && gif->SWidth == kWidth && gif->SHeight == kHeight) {
    std::vector<uint32_t> canvas(kWidth * kHeight, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!map) break;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
          canvas[(d.Top + y) * kWidth + d.Left + x] =
              static_cast<uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue;
        }
      }
      pictures.push_back(canvas);
    }
  }
  DGifCloseFile(gif, &error);
  return pictures;
}

// A screenshot at the mode's own size as the film shows it: stretched to 640x480.
std::vector<uint32_t> scaledShot(const testing::PngPicture& shot) {
  std::vector<uint32_t> out(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      out[y * kWidth + x] = shot.at(x * shot.width / kWidth, y * shot.height / kHeight);
  return out;
}

using VideoCommand = ZavoCommand;

// Menus and a window on the 640x480 screen, then the Scripter's drawing on the 320x200 one;
// the same run twice makes the same bytes.
TEST_F(VideoCommand, EveryShotIsAPictureOfTheGifAndTheFilmIsTheSameEachRun) {
  std::filesystem::copy_file(testing::sourceDir() / "samples" / "draw.run",
                             dir / "work" / "draw.run");
  const std::string events =
      "wait 4000\nshot desktop.png\nclick 15 8\nwait 800\nshot menu.png\nclick 50 87\nwait 300\n"
      "type draw\nkey enter\nwait 4000\nshot drawing.png\n";
  ASSERT_EQ(zavo("--headless --video first.gif", events, true), 2) << readFile("stderr.txt");
  ASSERT_EQ(zavo("--headless --video second.gif", events, true), 2) << readFile("stderr.txt");
  const auto pictures = gifPictures((dir / "first.gif").string());
  ASSERT_GE(pictures.size(), 3u);
  for (const char* name : {"desktop.png", "menu.png", "drawing.png"}) {
    SCOPED_TRACE(name);
    const testing::PngPicture shot = testing::readPng(dir / name);
    ASSERT_GT(shot.width, 0);
    const std::vector<uint32_t> wanted = scaledShot(shot);
    bool found = false;
    for (const auto& picture : pictures) found = found || picture == wanted;
    EXPECT_TRUE(found) << "no picture of the film is the screenshot, of " << pictures.size();
  }
  EXPECT_EQ(readFile("first.gif"), readFile("second.gif"));
}

TEST_F(VideoCommand, AVideoThatCannotBeWrittenEndsWithStatus3) {
  EXPECT_EQ(zavo("--headless --video nothere/x.gif", "wait 10\n", true), 3);
  EXPECT_NE(readFile("stderr.txt").find("cannot write video nothere/x.gif"), std::string::npos)
      << readFile("stderr.txt");
  EXPECT_EQ(zavo("--headless --video x.avi", "wait 10\n", true), 3);
  EXPECT_EQ(zavo("--headless --video /dev/full", "wait 10\n", true), 3);
}

}  // namespace
}  // namespace zavo
