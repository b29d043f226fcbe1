// --video: the session as a film, each screenshot of the events file one of its pictures.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// The film's pictures or sound through the ffmpeg command, as raw bytes: its every frame as
// 640x480 RGB, or its sound as 16-bit mono at 44100 Hz. Empty when ffmpeg fails.
std::string decoded(const std::filesystem::path& film, bool sound) {
  const std::filesystem::path out = film.string() + (sound ? ".pcm" : ".rgb");
  const std::string command =
      "ffmpeg -v error -nostdin -y -i '" + film.string() + "' " +
      (sound ? "-map 0:a -f s16le -ac 1 -ar 44100 '" : "-map 0:v -f rawvideo -pix_fmt rgb24 '") +
      out.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint32_t> lastFrame(const std::string& rgb) {
  constexpr size_t kFrameBytes = kWidth * kHeight * 3;
  if (rgb.size() < kFrameBytes || rgb.size() % kFrameBytes != 0) return {};
  const auto* at = reinterpret_cast<const uint8_t*>(rgb.data() + rgb.size() - kFrameBytes);
  std::vector<uint32_t> out(kWidth * kHeight);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint32_t>(at[3 * i]) << 16 | at[3 * i + 1] << 8 | at[3 * i + 2];
  return out;
}

// The loudest sample of the sound between two times.
int loudest(const std::string& pcm, double from, double to) {
  const size_t first = static_cast<size_t>(from * 44100), last = static_cast<size_t>(to * 44100);
  int most = 0;
  for (size_t i = first; i < last && 2 * i + 1 < pcm.size(); ++i) {
    int16_t sample;
    std::memcpy(&sample, pcm.data() + 2 * i, 2);
    most = std::max(most, std::abs(static_cast<int>(sample)));
  }
  return most;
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

// Each libav kind is lossless: the film's last frame, on the 320x200 screen stretched as the
// window shows it, is the last screenshot pixel for pixel.
TEST_F(VideoCommand, TheLastFrameOfEachLibavFilmIsTheLastShot) {
  std::filesystem::copy_file(testing::sourceDir() / "samples" / "draw.run",
                             dir / "work" / "draw.run");
  const std::string events =
      "wait 4000\nclick 15 8\nwait 800\nclick 50 87\nwait 300\ntype draw\nkey enter\nwait 3000\n"
      "shot drawing.png\n";
  for (const char* film : {"film.mkv", "film.mp4", "film.webm"}) {
    SCOPED_TRACE(film);
    ASSERT_EQ(zavo(std::string("--headless --video ") + film, events, true), 2)
        << readFile("stderr.txt");
    const testing::PngPicture shot = testing::readPng(dir / "drawing.png");
    ASSERT_GT(shot.width, 0);
    const std::vector<uint32_t> last = lastFrame(decoded(dir / film, false));
    ASSERT_FALSE(last.empty()) << "ffmpeg could not decode the film";
    EXPECT_TRUE(last == scaledShot(shot));
  }
}

// The tune sounds in the film's sound stream from when it was played, the desktop before it
// is silent, and the film lasts until the tune has ended.
TEST_F(VideoCommand, ATunePlayedIsInTheSoundStreamAtItsTime) {
  std::filesystem::copy_file(testing::sourceDir() / "samples" / "tune.run",
                             dir / "work" / "tune.run");
  const std::string events =
      "wait 4000\nclick 15 8\nwait 800\nclick 50 87\nwait 300\ntype tune\nkey enter\n"
      "wait 2000\n";
  ASSERT_EQ(zavo("--headless --video tune.mkv", events, true), 2) << readFile("stderr.txt");
  const std::string pcm = decoded(dir / "tune.mkv", true);
  ASSERT_FALSE(pcm.empty()) << "ffmpeg could not decode the sound";
  EXPECT_EQ(loudest(pcm, 0, 4.5), 0);
  EXPECT_GT(loudest(pcm, 5.5, 7), 1000);
  // Three lines of the tune, over ten seconds, after the Scripter started at five.
  EXPECT_GT(pcm.size() / 2, static_cast<size_t>(15 * 44100));
  EXPECT_GT(loudest(pcm, 14, 15), 1000);
}

TEST_F(VideoCommand, AVideoThatCannotBeWrittenEndsWithStatus3) {
  EXPECT_EQ(zavo("--headless --video nothere/x.gif", "wait 10\n", true), 3);
  EXPECT_NE(readFile("stderr.txt").find("cannot write video nothere/x.gif"), std::string::npos)
      << readFile("stderr.txt");
  EXPECT_EQ(zavo("--headless --video x.avi", "wait 10\n", true), 3);
  EXPECT_EQ(zavo("--headless --video /dev/full", "wait 10\n", true), 3);
  // A full disk, for a film whose ending libav writes.
  std::filesystem::create_symlink("/dev/full", dir / "full.mkv");
  EXPECT_EQ(zavo("--headless --video full.mkv", "wait 1000\n", true), 3);
  EXPECT_NE(readFile("stderr.txt").find("video full.mkv could not be written"), std::string::npos)
      << readFile("stderr.txt");
}

// libav is a plugin beside the program: a run without a libav film never maps it, and a copy of
// the program without the plugin still makes GIF films but refuses the others as a command line
// it cannot do (status 64, naming the plugin), before anything is written.
TEST_F(VideoCommand, LibavIsLoadedOnlyForItsFilms) {
  ASSERT_EQ(
      std::system(
          ("ldd '" + std::string(ZAVO_EXE) + "' >'" + (dir / "linked.txt").string() + "'").c_str()),
      0);
  const std::string linked = readFile("linked.txt");
  ASSERT_NE(linked.find("libc.so"), std::string::npos) << linked;
  EXPECT_EQ(linked.find("libavcodec"), std::string::npos) << linked;
  EXPECT_EQ(linked.find("libavformat"), std::string::npos) << linked;

  std::filesystem::create_directory(dir / "bare");
  std::filesystem::copy_file(ZAVO_EXE, dir / "bare" / "zavo");
  const std::string events = (dir / "events.txt").string();
  writeFile("events.txt", "wait 4000\n");
  const auto run = [&](const std::string& film) {
    const std::string command = "'" + (dir / "bare" / "zavo").string() + "' --headless --dir '" +
                                (dir / "work").string() + "' --events '" + events + "' --video '" +
                                (dir / "work" / film).string() + "' >/dev/null 2>'" +
                                (dir / "stderr.txt").string() + "' </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("film.mkv"), 64);
  EXPECT_NE(readFile("stderr.txt").find("film plugin zavo-av.so is not installed"),
            std::string::npos)
      << readFile("stderr.txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "work" / "film.mkv"));
  EXPECT_EQ(run("film.gif"), 2) << readFile("stderr.txt");
  EXPECT_FALSE(gifPictures((dir / "work" / "film.gif").string()).empty());
}

}  // namespace
}  // namespace zavo
