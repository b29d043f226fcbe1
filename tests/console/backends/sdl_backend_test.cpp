// The window backend's plain pieces: typed text, host keys, the picture's place in the window,
// the pointer's way back, the speaker's waves. (Built when the window backend is.)
#ifdef ZAVO_SDL_BACKEND_TESTS

#include "console/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/capture/video.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

TEST(SdlTypedText, BecomesCodePage437) {
  struct Case {
    const char* utf8;
    std::string pc;
  } cases[] = {
      {"Hello, world", "Hello, world"},
      {"caf\xC3\xA9", "caf\x82"},                // e acute
      {"\xC3\x87\xC3\xBF", "\x80\x98"},          // first and last of the accented row
      {"\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB"},  // shades and the full block
      {"\xE2\x98\xBA\xE2\x86\x95", "\x01\x12"},  // smiling face, up-down arrow
      {"\xE2\x8C\x82", "\x7F"},                  // house
      {"\xC2\xA0", "\xFF"},                      // no-break space
      {"\xCE\xB2\xC3\x9F", "\xE1\xE1"},          // beta and sharp s share a code
      {"\xE2\x82\xAC"
       "5",
       "5"},                       // euro sign: no code, dropped
      {"\xF0\x9F\x98\x80!", "!"},  // four-byte character, dropped
      {"a\x80"
       "b",
       "ab"},          // lone continuation byte
      {"a\xC3", "a"},  // cut short
      {"\xC0\xAF"
       "x",
       "x"},  // overlong slash
      {"\xED\xA0\x80"
       "y",
       "y"},  // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCodePage437(c.utf8), c.pc) << c.utf8;
}

TEST(SdlHostKeys, BecomePcKeyTexts) {
  struct Case {
    int32_t sym;
    uint16_t mod;
    std::string pc;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, KMOD_NONE, "\t"},
      {SDLK_UP, KMOD_NONE, extendedKey(72)},
      {SDLK_DOWN, KMOD_NONE, extendedKey(80)},
      {SDLK_LEFT, KMOD_NONE, extendedKey(75)},
      {SDLK_RIGHT, KMOD_NONE, extendedKey(77)},
      {SDLK_HOME, KMOD_NONE, extendedKey(71)},
      {SDLK_END, KMOD_NONE, extendedKey(79)},
      {SDLK_PAGEUP, KMOD_NONE, extendedKey(73)},
      {SDLK_PAGEDOWN, KMOD_NONE, extendedKey(81)},
      {SDLK_INSERT, KMOD_NONE, extendedKey(82)},
      {SDLK_DELETE, KMOD_NONE, extendedKey(83)},
      {SDLK_F1, KMOD_NONE, extendedKey(59)},
      {SDLK_F10, KMOD_NONE, extendedKey(68)},
      {SDLK_F11, KMOD_NONE, extendedKey(133)},
      {SDLK_KP_8, KMOD_NONE, extendedKey(72)},  // keypad as cursor keys
      {SDLK_KP_PERIOD, KMOD_NONE, extendedKey(83)},
      {SDLK_KP_8, KMOD_NUM, ""},  // with Num Lock: a digit, sent as text
      {SDLK_c, KMOD_LCTRL, "\x03"},
      {SDLK_z, KMOD_RCTRL, "\x1a"},
      {SDLK_PAUSE, KMOD_LCTRL, extendedKey(0)},  // Ctrl+Break
      {SDLK_PAUSE, KMOD_NONE, ""},
      {SDLK_a, KMOD_NONE, ""},  // letters come as text
      {SDLK_LSHIFT, KMOD_NONE, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcKeyOfHostKey(c.sym, c.mod), c.pc) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(SdlPictureBox, EveryModeIsFourByThreeCentred) {
  struct Case {
    int outWidth, outHeight, pictureWidth, pictureHeight;
    bool integer;
    PictureBox box;
  } cases[] = {
      {640, 480, 640, 480, false, {0, 0, 640, 480}},
      {1280, 960, 640, 480, false, {0, 0, 1280, 960}},
      {1280, 720, 640, 480, false, {160, 0, 960, 720}},  // wide: black bars left and right
      {640, 600, 640, 480, false, {0, 60, 640, 480}},    // tall: bars above and below
      {1400, 1000, 640, 480, false, {33, 0, 1333, 1000}},
      {640, 480, 320, 200, false, {0, 0, 640, 480}},  // tall pixels: 200 rows fill 480
      {1280, 720, 320, 200, false, {160, 0, 960, 720}},
      {640, 480, 640, 400, false, {0, 0, 640, 480}},
      {1000, 1000, 640, 400, false, {0, 125, 1000, 750}},
      // Integer scaling, mode 12: whole multiples of 640x480.
      {1400, 1000, 640, 480, true, {60, 20, 1280, 960}},
      {1919, 1080, 640, 480, true, {319, 60, 1280, 960}},
      {600, 400, 640, 480, true, {33, 0, 533, 400}},  // no whole multiple fits: fit anyway
      // Mode 13: whole multiples across and down, the shape nearest 4:3.
      {640, 480, 320, 200, true, {0, 40, 640, 400}},
      {1280, 960, 320, 200, true, {160, 80, 960, 800}},     // 3 across, 4 down
      {1920, 1080, 320, 200, true, {320, 40, 1280, 1000}},  // 4 across, 5 down
      {300, 190, 320, 200, true, {23, 0, 253, 190}},
      // Mode 0.
      {640, 480, 640, 400, true, {0, 40, 640, 400}},
      {1280, 960, 640, 400, true, {0, 80, 1280, 800}},
  };
  for (const Case& c : cases) {
    const PictureBox b =
        pictureBox(c.outWidth, c.outHeight, c.pictureWidth, c.pictureHeight, c.integer);
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}),
              std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
        << c.pictureWidth << "x" << c.pictureHeight << " in " << c.outWidth << "x" << c.outHeight
        << (c.integer ? " integer" : "");
  }
}

TEST(SdlPictureBox, PointsMapBackToDesktopPixels) {
  const PictureBox bars{160, 0, 960, 720};     // 1.5 output pixels a desktop pixel
  const PictureBox textMode{0, 40, 640, 400};  // mode 0 at integer scale 1: rows squeezed
  struct Case {
    const PictureBox& box;
    double outX, outY;
    int x, y;
  } cases[] = {
      {bars, 160.5, 0.5, 0, 0},       {bars, 1119.5, 719.5, 639, 479},
      {bars, 161.6, 1.6, 1, 1},       {bars, 640.0, 360.0, 320, 240},
      {bars, 10, -5, 0, 0},           {bars, 1200, 800, 639, 479},  // in the bars
      {textMode, 0.5, 40.5, 0, 0},    {textMode, 639.5, 439.5, 639, 479},
      {textMode, 320, 240, 320, 240}, {textMode, 100, 10, 100, 0},
  };
  for (const Case& c : cases) {
    const DesktopPoint p = desktopPointAt(c.box, c.outX, c.outY);
    EXPECT_EQ(p.x, c.x) << c.outX << "," << c.outY;
    EXPECT_EQ(p.y, c.y) << c.outX << "," << c.outY;
  }
}

TEST(SdlArrow, IsAClosedOutlineWithItsTipTopLeft) {
  for (const char* row : kArrowShape) ASSERT_EQ(std::strlen(row), size_t{kArrowWidth}) << row;
  EXPECT_EQ(kArrowShape[0][0], '#') << "the hot spot is the top left pixel";
  // White never touches the transparent outside, so the arrow shows on every background.
  const auto at = [](int x, int y) {
    if (x < 0 || y < 0 || x >= kArrowWidth || y >= kArrowHeight) return ' ';
    return kArrowShape[y][x];
  };
  int white = 0;
  for (int y = 0; y < kArrowHeight; ++y) {
    for (int x = 0; x < kArrowWidth; ++x) {
      if (at(x, y) != '.') continue;
      ++white;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_NE(at(x + dx, y + dy), ' ') << "white at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(white, 0);
}

std::vector<int16_t> play(SpeakerQueue& queue, size_t samples) {
  std::vector<int16_t> out(samples, 123);
  fillSpeakerSamples(queue, out);
  return out;
}

int levelChanges(const std::vector<int16_t>& samples) {
  int changes = 0;
  for (size_t i = 1; i < samples.size(); ++i) changes += samples[i] != samples[i - 1];
  return changes;
}

TEST(SdlSpeaker, SquareWaveHasTheToneFrequencyAndLength) {
  SpeakerQueue queue;
  queueSpeakerTone(queue, {441, 1.0});  // 50 samples a half period
  std::vector<int16_t> out = play(queue, 44100 + 100);
  EXPECT_EQ(out[0], kSpeakerAmplitude);
  EXPECT_EQ(out[49], kSpeakerAmplitude);
  EXPECT_EQ(out[50], -kSpeakerAmplitude);
  out.resize(44100);
  EXPECT_EQ(levelChanges(out), 881);
  EXPECT_TRUE(queue.parts.empty());
}

TEST(SdlSpeaker, ShortTonesAddUpAndKeepPhase) {
  // A thousand tones of a millisecond (44.1 samples each) last exactly one second, and the
  // wave runs on through them as if it were one tone.
  SpeakerQueue split, whole;
  for (int i = 0; i < 1000; ++i) queueSpeakerTone(split, {441, 0.001});
  queueSpeakerTone(whole, {441, 1.0});
  std::vector<int16_t> a, b;
  for (int chunk = 0; chunk < 50; ++chunk) {  // drained in device-sized pieces
    std::vector<int16_t> piece = play(split, 1000);
    a.insert(a.end(), piece.begin(), piece.end());
  }
  b = play(whole, 50000);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b[44099], -kSpeakerAmplitude);
  EXPECT_EQ(b[44100], 0);
}

TEST(SdlSpeaker, SilencesAndBadLengths) {
  SpeakerQueue queue;
  queueSpeakerTone(queue, {0, 0.01});      // a rest
  queueSpeakerTone(queue, {30000, 0.01});  // above what the rate can carry: silent
  queueSpeakerTone(queue, {441, -1});      // no length at all
  queueSpeakerTone(queue, {441, std::nan("")});
  queueSpeakerTone(queue, {441, 0.01});
  std::vector<int16_t> out = play(queue, 1323 + 441 + 10);
  for (size_t i = 0; i < 882; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[882], kSpeakerAmplitude);  // the last tone follows the rests directly
  EXPECT_EQ(levelChanges(std::vector<int16_t>(out.begin() + 882, out.begin() + 1323)), 8);
  for (size_t i = 1323; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;  // queue ran dry
}

// The backend itself in a window of SDL's dummy video driver: no display needed, events are
// pushed into SDL's queue as the host would send them.
class SdlWindowTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    setBackend(nullptr);
    window_.reset();
    finishVideo();  // a film a failed check left running
    ProgramTest::TearDown();
  }
  void open(EventFeed feed = {}) {
    try {
      window_ = makeSdlBackend(WindowOptions{1, false, false}, std::move(feed));
    } catch (const std::exception& error) {
      GTEST_SKIP() << "no dummy video driver: " << error.what();
    }
    setBackend(window_.get());
  }
  // The program's polls for a while, as its main loop makes them: long enough for the backend's
  // look at the host's queue to come round even on a loaded machine.
  void settle() {
    const Uint64 end = SDL_GetTicks64() + 150;
    while (SDL_GetTicks64() < end) window_->deliverInput();
  }

  static void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  static void text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  static void button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  std::unique_ptr<Backend> window_;
};

TEST_F(SdlWindowTest, HostKeysAndTextBecomePcKeysInOrder) {
  open();
  key(SDLK_UP);
  text("\xC3\xA9!");
  key(SDLK_a);                  // its text comes separately; the key itself gives nothing
  key(SDLK_RETURN, KMOD_LALT);  // full screen, not a key of the program
  key(SDLK_F12);                // a screenshot, not a key of the program
  key(SDLK_RETURN);
  key(SDLK_F1);
  settle();
  const std::string expected[] = {extendedKey(72), "\x82", "!", "\r", extendedKey(59), ""};
  for (const std::string& pc : expected) EXPECT_EQ(pollKey(), pc);
}

TEST_F(SdlWindowTest, PointerAndButtonsFollowTheHost) {
  open();
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 320;
  motion.motion.y = 240;
  SDL_PushEvent(&motion);
  settle();
  EXPECT_EQ(std::vector<int>({Mouse.x, Mouse.y, Mouse.buttons}), std::vector<int>({320, 240, 0}));

  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  settle();
  EXPECT_EQ(std::vector<int>({Mouse.x, Mouse.y, Mouse.buttons}), std::vector<int>({10, 20, 1}));
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 639, 479);
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 639, 479);  // no bit of its own
  settle();
  EXPECT_EQ(std::vector<int>({Mouse.x, Mouse.y, Mouse.buttons}), std::vector<int>({639, 479, 3}));
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 639, 479);
  settle();
  EXPECT_EQ(Mouse.buttons, 2);
}

TEST_F(SdlWindowTest, AQuickClickIsSeenPressedThenReleased) {
  open();
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 15, 8);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 8);
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40);
  key(SDLK_ESCAPE);
  SDL_Delay(5);  // the host's queue is looked at every few milliseconds
  std::vector<int> seen;
  for (int poll = 0; poll < 6; ++poll) {
    const MouseReading reading = mouseRead();
    seen.push_back(reading.buttons);
    SDL_Delay(3);
  }
  EXPECT_EQ(seen, std::vector<int>({1, 0, 2, 0, 0, 0}));
  EXPECT_EQ(pollKey(), "\x1b") << "keys wait in the buffer behind the clicks";
  EXPECT_EQ(std::vector<int>({Mouse.x, Mouse.y}), std::vector<int>({30, 40}));
}

TEST_F(SdlWindowTest, CloseButtonEndsTheProgramEvenInAWait) {
  open();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(run([&] { window_->idle(3600); }), 0);
  EXPECT_EQ(run([] { pollKey(); }), 0);
}

TEST_F(SdlWindowTest, F12SavesTheNextNumberedScreenshot) {
  writeFile("zavo0001.png", "an older one");
  open();
  setScreenMode(13);
  fillBox(0, 0, 319, 199, 4);
  plot(5, 7, 14);
  key(SDLK_F12);
  key(SDLK_F12);
  settle();
  EXPECT_EQ(readFile("zavo0001.png"), "an older one");
  for (const char* name : {"zavo0002.png", "zavo0003.png"}) {
    const testing::PngPicture shot = testing::readPng(dir / name);
    ASSERT_EQ(shot.width, 320) << name;
    ASSERT_EQ(shot.height, 200) << name;
    EXPECT_EQ(shot.at(0, 0), 0xAA0000u) << name;
    EXPECT_EQ(shot.at(5, 7), 0xFFFF55u) << name;
  }
  EXPECT_FALSE(fileExists("zavo0004.png"));
  EXPECT_FALSE(keyWaiting());
}

// Paused, F12 saves the picture and the pause goes on; the next other key resumes, and neither
// it nor its text reaches the program.
TEST_F(SdlWindowTest, F12WhilePausedSavesAndStaysPaused) {
  open();
  key(SDLK_PAUSE);
  key(SDLK_F12);
  key(SDLK_F12);
  key(SDLK_SPACE);
  text(" ");
  key(SDLK_F1);
  settle();
  EXPECT_TRUE(fileExists("zavo0001.png"));
  EXPECT_TRUE(fileExists("zavo0002.png"));
  EXPECT_EQ(pollKey(), extendedKey(59));
  EXPECT_FALSE(keyWaiting());
}

// Alt+F12 makes clips of its own, numbered as the screenshots are (the first free), while the
// film of the command line runs on through them.
TEST_F(SdlWindowTest, AltF12ClipsRunBesideTheSessionFilm) {
  writeFile("zavo0001.gif", "an older one");
  ASSERT_FALSE(startVideo("film.gif").has_value());
  open();
  key(SDLK_F12, KMOD_LALT);
  settle();
  EXPECT_TRUE(videoRunning(Film::Clip));
  EXPECT_EQ(videoFile(Film::Clip), "zavo0002.gif");
  EXPECT_TRUE(videoRunning(Film::Session));
  key(SDLK_F12, KMOD_LALT);
  settle();
  EXPECT_FALSE(videoRunning(Film::Clip));
  EXPECT_TRUE(videoRunning(Film::Session));
  EXPECT_EQ(readFile("zavo0001.gif"), "an older one");
  EXPECT_EQ(readFile("zavo0002.gif").substr(0, 4), "GIF8");
  EXPECT_TRUE(finishVideo());
  EXPECT_EQ(readFile("film.gif").substr(0, 4), "GIF8");
  EXPECT_FALSE(keyWaiting());
}

TEST_F(SdlWindowTest, EventsFileFeedsTheWindowToo) {
  EventFeed feed(parseEvents("key x\nmove 100 200\n"));
  open(std::move(feed));
  EXPECT_EQ(pollKey(), "x");
  EXPECT_EQ(mouseRead().x, 100);
  // Once the file is done the user has the desktop: the run goes on, the host's keys count.
  settle();
  key(SDLK_TAB);
  settle();
  EXPECT_EQ(pollKey(), "\t");
}

// A recorded session reads the emulated clock in the window too, tunes included, so that what
// the program does depends only on its polls, as in the headless replay.
TEST_F(SdlWindowTest, ARecordedSessionRunsOnTheEmulatedClock) {
  const PacingSettings before = pacing();
  PacingSettings recorded;
  recorded.emulatedClock = true;
  setPacing(recorded);
  resetPacing();
  open();
  charge(kDefaultSpeed / 100);  // a hundredth of a second of work
  const double now = clockSeconds();
  const Tone tone{440, 0.5};
  backend().queueTones({&tone, 1});
  const double queued = backend().queuedSoundSeconds();
  charge(kDefaultSpeed / 10);
  const double later = backend().queuedSoundSeconds();
  setPacing(before);
  EXPECT_DOUBLE_EQ(now, 0.01);
  EXPECT_DOUBLE_EQ(queued, 0.5);
  EXPECT_DOUBLE_EQ(later, 0.4);
}

TEST_F(SdlWindowTest, AltWithALetterGivesItsScanCodeAndNotItsText) {
  open();
  key(SDLK_x, KMOD_LALT);
  text("x");  // the host sends the letter as text too
  key(SDLK_c, KMOD_LCTRL);
  key(SDLK_y);
  text("y");
  settle();
  const std::string expected[] = {extendedKey(45), "\x03", "y", ""};
  for (const std::string& pc : expected) EXPECT_EQ(pollKey(), pc);
}

TEST(SdlWindowPlace, KeptAsOneLineAndReadBack) {
  struct Case {
    const char* text;
    std::optional<WindowPlace> place;
  } cases[] = {
      {"10 20 800 600 window\n", WindowPlace{10, 20, 800, 600, false}},
      {"-5 0 1280 960 fullscreen", WindowPlace{-5, 0, 1280, 960, true}},
      {"10 20 800 600", std::nullopt},  // no mode
      {"10 20 800 600 window extra", std::nullopt},
      {"10 20 200 600 window", std::nullopt},  // below the smallest window
      {"10 20 800 wide window", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowPlaceOfText(c.text), c.place) << c.text;
    if (c.place) {
      EXPECT_EQ(windowPlaceOfText(windowPlaceText(*c.place)), c.place);
    }
  }
  const auto folder = std::filesystem::temp_directory_path() / "zavo_place_test";
  std::filesystem::remove_all(folder);
  const WindowPlace place{3, 4, 700, 500, true};
  ASSERT_TRUE(writeWindowPlace(folder / "state" / "window", place));  // the folder made too
  EXPECT_EQ(readWindowPlace(folder / "state" / "window"), place);
  EXPECT_FALSE(std::filesystem::exists(folder / "state" / ".window.part"));
  std::filesystem::remove_all(folder);
}

TEST(SdlVolume, ScalesOrSilences) {
  struct Case {
    int volume;
    bool muted;
    std::vector<int16_t> want;
  } cases[] = {
      {100, false, {3000, -3000, 32767, -32768}},
      {50, false, {1500, -1500, 16383, -16384}},
      {0, false, {0, 0, 0, 0}},
      {100, true, {0, 0, 0, 0}},
      {150, false, {3000, -3000, 32767, -32768}},  // clamped
  };
  for (const Case& c : cases) {
    std::vector<int16_t> samples{3000, -3000, 32767, -32768};
    applyVolume(samples, c.volume, c.muted);
    EXPECT_EQ(samples, c.want) << c.volume << (c.muted ? " muted" : "");
  }
}

TEST(SdlScreenshotName, NextFreeInTheFolderGiven) {
  const auto folder = std::filesystem::temp_directory_path() / "zavo_shot_name_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  EXPECT_EQ(nextScreenshotName(folder), folder / "zavo0001.png");
  std::ofstream(folder / "zavo0001.png") << "x";
  EXPECT_EQ(nextScreenshotName(folder), folder / "zavo0002.png");
  // Clips are numbered on their own.
  EXPECT_EQ(nextScreenshotName(folder, ".gif"), folder / "zavo0001.gif");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zavo

#endif
