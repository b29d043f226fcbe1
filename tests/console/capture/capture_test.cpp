// The capture's presenter: what counts as a new picture, and the films' frames at the times the
// backends hand over, not at the clock's.
#include "console/capture/capture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

#include "console/capture/shown.h"
#include "console/capture/video.h"
#include "console/display/vga.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

class CaptureTest : public ProgramTest {};

// The delays of a GIF's frames, in hundredths of a second.
std::vector<int> gifDelays(const std::filesystem::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  std::vector<int> delays;
  if (!gif) return delays;
  if (DGifSlurp(gif) == GIF_OK) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      delays.push_back(control.DelayTime);
    }
  }
  DGifCloseFile(gif, &error);
  return delays;
}

TEST_F(CaptureTest, ChangedSinceShownSeesFrameModeAndAShownPointerOnly) {
  setScreenMode(12);
  EXPECT_TRUE(changedSinceShown(ShownPicture{}));  // nothing shown yet
  ShownPicture shown = shownPictureNow();
  EXPECT_FALSE(changedSinceShown(shown));
  mouseMoveTo(100, 100);  // hidden: the picture is the same
  EXPECT_FALSE(changedSinceShown(shown));
  mouseShow();
  EXPECT_TRUE(changedSinceShown(shown));
  EXPECT_TRUE(pointerChangedSince(shown));
  EXPECT_FALSE(changedSinceShown(shown, false));  // a view without the pointer
  shown = shownPictureNow();
  mouseMoveTo(101, 100);
  EXPECT_TRUE(changedSinceShown(shown));
  EXPECT_FALSE(changedSinceShown(shownPictureNow(false), false));
  shown = shownPictureNow();
  plot(5, 5, 15);
  EXPECT_TRUE(changedSinceShown(shown));
  EXPECT_FALSE(pointerChangedSince(shown));
  shown = shownPictureNow();
  setScreenMode(13);
  EXPECT_TRUE(changedSinceShown(shown));
}

// Each frame lasts until the next picture that differs, at the seconds the presenter was given;
// the same picture again makes none, and neither does the pointer, which a film does not show.
TEST_F(CaptureTest, FilmFramesFollowThePresentersTimes) {
  setScreenMode(12);
  const std::filesystem::path film = dir / "film.gif";
  ASSERT_FALSE(startVideo(film.string()).has_value());
  const double start = clockSeconds();
  picturePresented(start + 0.5);  // unchanged
  plot(10, 10, 15);
  picturePresented(start + 1.25);
  mouseShow();
  mouseMoveTo(300, 300);
  picturePresented(start + 2);
  plot(20, 20, 15);
  picturePresented(start + 2.5);
  ASSERT_TRUE(finishVideo());
  const std::vector<int> delays = gifDelays(film);
  ASSERT_EQ(delays.size(), 3u);
  EXPECT_EQ(delays[0], 125);
  EXPECT_EQ(delays[1], 125);
}

// Pictures within the shortest delay are one frame, but a kept one (a screenshot's) is never
// merged with the next.
TEST_F(CaptureTest, AKeptPictureIsAFrameOfItsOwn) {
  setScreenMode(12);
  for (const bool keep : {false, true}) {
    const std::filesystem::path film = dir / (keep ? "kept.gif" : "merged.gif");
    ASSERT_FALSE(startVideo(film.string()).has_value());
    const double start = clockSeconds();
    plot(10, 10, keep ? 14 : 15);
    picturePresented(start + 1, keep);
    plot(11, 10, keep ? 14 : 15);
    picturePresented(start + 1.001);
    ASSERT_TRUE(finishVideo());
    const std::vector<int> delays = gifDelays(film);
    ASSERT_EQ(delays.size(), keep ? 3u : 2u) << (keep ? "kept" : "merged");
    EXPECT_EQ(delays[0], 100);
  }
}

}  // namespace
}  // namespace zavo
