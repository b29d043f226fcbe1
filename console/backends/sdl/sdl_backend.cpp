#include "console/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "console/backends/sdl/sdl_primary.h"
#include "console/backends/sdl/sdl_waker.h"
#include "console/backends/sdl/sdl_window.h"
#include "console/display/screenshot.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/events/recorder.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "console/stop.h"
#include "console/terminal/scrollback.h"
#include "console/video/video.h"

namespace zavo {

namespace {

// Input is looked at no more often than this: a poll loop calls deliverInput tens of
// thousands of times a second, and the host's event queue need not be pumped at that rate.
// A program that keeps pace sleeps in idle() far more often, and the sleep pumps too; so this
// matters only while the program is busy. Even the clock is read at every 16th poll only.
constexpr double kPumpInterval = 0.005;
constexpr int kPollsPerClockLook = 16;
constexpr double kPresentInterval = 1.0 / 60;
constexpr double kStopLookSeconds = 0.1;
// A change made only of a few single points (the screen saver's sprinkle, a script's PSETs) is
// shown this much later at most: every present repaints the whole window, which on a machine
// without a GPU costs several milliseconds of a core, and a few new dots need not appear within
// a sixtieth of a second. More points than kFewPoints, or anything else drawn, is shown as soon
// as kPresentInterval allows.
constexpr double kFewPointsInterval = 1.0 / 2;
constexpr uint64_t kFewPoints = 1024;
// --speed max: polls in a row with nothing new on the screen before the window idles a little.
constexpr int kIdlePollsBeforeRest = 2000;
// The longest a loop that only polls sleeps at a time before it looks round (a stop asked for).
constexpr double kLongestRest = 0.5;
// How long the window's title shows the name of a screenshot just saved.
constexpr double kTitleNoteSeconds = 1.0;
constexpr const char* kTitle = "ZAVO";

constexpr const char* kPausedTitle = "ZAVO - paused";
// The word over the picture while paused, in the 8x16 font with a margin round it, at the
// picture's own scale (whole multiples, so that it stays sharp).
constexpr const char* kPausedLabel = "Paused";
constexpr int kLabelMargin = 4;

// The audio libraries below the library report a missing device on standard error, line after
// line: while the device is looked for, standard error goes nowhere, and zavo says it once.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

class SdlBackend : public Backend {
 public:
  SdlBackend(const WindowOptions& options, EventFeed feed);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool realTime() const override { return true; }
  void deliverInput() override;
  void present() override;
  double monotonicSeconds() override;
  void idle(double seconds) override;
  // A replay in the window gives its lines at polls that must all be made.
  int64_t quietPollsAhead() override { return hasEvents_ ? 0 : INT64_MAX; }
  double restUntilInput() override;
  void wakeOnReadable(int descriptor) override { waker_->watch(descriptor); }
  void queueTones(std::span<const Tone> tones) override;
  double queuedSoundSeconds() override;
  void copyText(std::string_view text) override;

 private:
  bool dirty() const;
  double presentInterval() const;
  PictureBox shownBox(int outWidth, int outHeight) const;
  void endIfCloseRequested();
  void restWhenUnchanged();
  double untilDue(double wait, double now) const;
  bool waitForEvent(double wait);
  void draw();
  void updatePicture();
  void drawPointer(const PictureBox& box);
  void pumpEvents();
  void applyPending();
  void takeWindowEvents();
  bool handleEvent(const SDL_Event& event);
  void moveMouseTo(int windowX, int windowY);
  void toggleFullscreen();
  void pasteClipboard();
  void pastePrimary();
  void intake(const SDL_Event& event);
  void takeScreenshot();
  void toggleMute();
  void noteInTitle(const std::string& note);
  void restoreTitle();
  std::string steadyTitle() const;
  void toggleVideo();
  void pauseUntilKey(bool untilFocus);
  bool pausedEvent(const SDL_Event& event, bool untilFocus);
  void makePausedLabel();
  void drawPausedLabel(const PictureBox& box);
  void drawHistoryPosition(const PictureBox& box);
  void keepPlace();
  double soundClock();
  void openAudio();
  static void fillAudio(void* self, Uint8* stream, int bytes);

  WindowOptions options_;
  EventFeed feed_;
  bool hasEvents_;
  uint32_t wakeEvent_ = 0;  // posted by waker_: the host program has output
  std::unique_ptr<OutputWaker> waker_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* arrow_ = nullptr;
  SDL_Texture* pausedLabel_ = nullptr;
  int labelWidth_ = 0, labelHeight_ = 0;
  // Where the history's view is, over the picture's top right corner while it is paged back.
  SDL_Texture* positionLabel_ = nullptr;
  std::string positionText_;
  int positionWidth_ = 0;
  bool paused_ = false;  // the label over the picture, never in the frame buffer
  int pictureWidth_ = 0, pictureHeight_ = 0;

  double tick_;  // seconds per performance-counter tick
  double lastPump_ = -1;
  int pollsUnlooked_ = kPollsPerClockLook;  // the first poll looks
  uint64_t restFrame_ = 0;  // --speed max: the frame of the last poll, and polls since it changed
  int idlePolls_ = 0;
  std::deque<SDL_Event> pending_;  // host events not yet given to the program
  double lastPresent_ = -1;
  bool forceDraw_ = true;  // the window was exposed, resized or changed its mode
  uint64_t shownFrame_ = 0;
  uint64_t shownPoints_ = 0;
  int shownX_ = -1, shownY_ = -1;
  bool shownPointer_ = false;
  bool closeRequested_ = false;
  bool dropText_ = false;   // the text of a key already given as a PC code (Alt+X)
  double titleUntil_ = -1;  // when the title goes back from a screenshot's name
  FullScreen full_;
  PrimarySelection primary_;  // the X server's, where the window is on one
  double pausedSeconds_ = 0;  // host time spent paused, which the machine's clock never saw

  SDL_AudioDeviceID audio_ = 0;
  bool muted_ = false;  // read by the audio thread under the device's lock
  SpeakerQueue speaker_;
  double soundEnds_ = 0;  // seconds on soundClock() at which the queued tones end
};

SdlBackend::SdlBackend(const WindowOptions& options, EventFeed feed)
    : options_(options), feed_(std::move(feed)), hasEvents_(!feed_.finished()) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(SDL_GetError());
  }
  tick_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  wakeEvent_ = SDL_RegisterEvents(1);
  waker_ = std::make_unique<OutputWaker>(wakeEvent_);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The software renderer draws into the window's own framebuffer. Left to itself, SDL backs
  // that framebuffer with a GL texture, so every present is drawn a second time, by GL, which on
  // a machine without a GPU runs on the CPU too: several times the cost of the plain copy.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

  // The largest multiple of 640x480 that leaves room for the desktop's own panels; a window
  // asked for larger would open partly off the display.
  int fits = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    fits = std::max(1, std::min((usable.w - 40) / 640, (usable.h - 80) / 480));
  }
  int scale = options_.scale <= 0 ? fits : std::min(options_.scale, fits);
  if (options_.scale > fits) {
    std::fprintf(stderr, "zavo: --scale %d does not fit the display; using %d\n", options_.scale,
                 fits);
  }
  std::optional<WindowPlace> kept;
  if (!options_.placeFile.empty()) kept = readWindowPlace(options_.placeFile);
  const WindowOpening opening = windowOpening(options_, scale, kept);
  window_ = SDL_CreateWindow(steadyTitle().c_str(), opening.x, opening.y, opening.width,
                             opening.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error(SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 320, 240);
  placeWindow(window_, opening.x, opening.y);
  if (opening.fullscreen) enterFullScreen(window_, full_);
  // No vsync: pacing decides when to present, and a present must never block the program.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw std::runtime_error(error);
  }

  // The arrow as a small texture of its own, drawn over the picture at desktop scale.
  arrow_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                             kArrowWidth, kArrowHeight);
  if (arrow_) {
    std::vector<Uint32> arrow(kArrowWidth * kArrowHeight);
    for (int y = 0; y < kArrowHeight; ++y) {
      for (int x = 0; x < kArrowWidth; ++x) {
        const char c = kArrowShape[y][x];
        arrow[y * kArrowWidth + x] = c == '#' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0;
      }
    }
    SDL_UpdateTexture(arrow_, nullptr, arrow.data(), kArrowWidth * 4);
    SDL_SetTextureBlendMode(arrow_, SDL_BLENDMODE_BLEND);
  }
  makePausedLabel();
  openPrimary(primary_, window_);

  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  muted_ = options_.mute;
  openAudio();
}

SdlBackend::~SdlBackend() {
  keepPlace();
  // A clip still running when the window closes is ended whole, as the key would have.
  if (videoRunning(Film::Clip) && !finishVideo(Film::Clip)) {
    std::fprintf(stderr, "zavo: the clip %s was not written completely\n",
                 videoFile(Film::Clip).c_str());
  }
  if (audio_) SDL_CloseAudioDevice(audio_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (arrow_) SDL_DestroyTexture(arrow_);
  if (pausedLabel_) SDL_DestroyTexture(pausedLabel_);
  if (positionLabel_) SDL_DestroyTexture(positionLabel_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  waker_.reset();
  SDL_Quit();
}

// The time paused is left out: the machine's clock, its pacing and its tunes stood still.
double SdlBackend::monotonicSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) * tick_ - pausedSeconds_;
}

void SdlBackend::keepPlace() {
  if (options_.placeFile.empty()) return;
  if (!writeWindowPlace(options_.placeFile, windowPlaceNow(window_, full_))) {
    std::fprintf(stderr, "zavo: cannot keep the window's place in %s\n",
                 options_.placeFile.c_str());
  }
}

// ---- Picture -------------------------------------------------------------------------------

bool SdlBackend::dirty() const {
  const bool pointer = mousePointerShown();
  return forceDraw_ || Vga.frameVersion != shownFrame_ || pointer != shownPointer_ ||
         (pointer && (Mouse.x != shownX_ || Mouse.y != shownY_));
}

// How long after the last present the change waiting now may be shown.
double SdlBackend::presentInterval() const {
  const uint64_t points = Vga.pointsPlotted - shownPoints_;
  const bool onlyFewPoints = !forceDraw_ && Vga.frameVersion - shownFrame_ == points &&
                             points < kFewPoints && mousePointerShown() == shownPointer_ &&
                             (!shownPointer_ || (Mouse.x == shownX_ && Mouse.y == shownY_));
  return onlyFewPoints ? kFewPointsInterval : kPresentInterval;
}

void SdlBackend::present() {
  restoreTitle();
  if (!dirty()) return;
  const double now = monotonicSeconds();
  if (lastPresent_ >= 0 && now - lastPresent_ < presentInterval()) return;
  lastPresent_ = now;
  draw();
}

PictureBox SdlBackend::shownBox(int outWidth, int outHeight) const {
  return pictureBox(outWidth, outHeight, Vga.width, Vga.height, options_.integerScaling);
}

void SdlBackend::draw() {
  videoPresent();
  forceDraw_ = false;
  shownFrame_ = Vga.frameVersion;
  shownPoints_ = Vga.pointsPlotted;
  shownPointer_ = mousePointerShown();
  shownX_ = Mouse.x;
  shownY_ = Mouse.y;

  updatePicture();
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  const PictureBox box = shownBox(outWidth, outHeight);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (picture_) {
    const SDL_Rect to{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, picture_, nullptr, &to);
  }
  drawHistoryPosition(box);
  if (shownPointer_) drawPointer(box);
  if (paused_) drawPausedLabel(box);
  SDL_RenderPresent(renderer_);
}

// The shown picture into the streaming texture, made anew when the mode's size changes.
void SdlBackend::updatePicture() {
  const int width = Vga.width, height = Vga.height;
  if (width <= 0 || height <= 0 || width > 640 || height > 480) return;
  if (!picture_ || width != pictureWidth_ || height != pictureHeight_) {
    if (picture_) SDL_DestroyTexture(picture_);
    // Four bytes a pixel, as the window itself has them, so that no one converts the texture
    // again at every present.
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!picture_) return;
    pictureWidth_ = width;
    pictureHeight_ = height;
  }
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &locked, &pitch) != 0) return;
  renderShownPicture32(static_cast<uint8_t*>(locked), pitch);
  SDL_UnlockTexture(picture_);
}

// The driver's position is in 640x480 pixels in every mode, and so is the arrow's size.
void SdlBackend::drawPointer(const PictureBox& box) {
  if (!arrow_) return;
  const auto scaleX = [&](int x) { return box.x + x * box.width / 640; };
  const auto scaleY = [&](int y) { return box.y + y * box.height / 480; };
  const int left = scaleX(shownX_), top = scaleY(shownY_);
  const SDL_Rect to{left, top, scaleX(shownX_ + kArrowWidth) - left,
                    scaleY(shownY_ + kArrowHeight) - top};
  const SDL_Rect clip{box.x, box.y, box.width, box.height};
  SDL_RenderSetClipRect(renderer_, &clip);
  SDL_RenderCopy(renderer_, arrow_, nullptr, &to);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// ---- Input ---------------------------------------------------------------------------------

void SdlBackend::deliverInput() {
  if (pacing().unlimited) restWhenUnchanged();
  if (++pollsUnlooked_ >= kPollsPerClockLook) {
    pollsUnlooked_ = 0;
    const double now = monotonicSeconds();
    if (now - lastPump_ >= kPumpInterval) {
      lastPump_ = now;
      pumpEvents();
    }
  }
  applyPending();
  endIfCloseRequested();
  // After the last line of a replay the user carries on from where it left the desktop.
  if (hasEvents_) {
    if (feed_.finished()) {
      hasEvents_ = false;
    } else {
      try {
        feed_.atPoll();
      } catch (const ProgramEnd&) {
        hasEvents_ = false;
      }
    }
  }
}

void SdlBackend::idle(double seconds) {
  const double end = monotonicSeconds() + seconds;
  for (;;) {
    present();
    const double now = monotonicSeconds();
    endIfCloseRequested();
    if (now >= end) return;
    if (waitForEvent(untilDue(end - now, now))) return;  // its next poll takes the input
  }
}

double SdlBackend::restUntilInput() {
  if (hasEvents_ || !pending_.empty() || waker_->readable()) return 0;
  const double start = monotonicSeconds();
  present();
  endIfCloseRequested();
  const double wait = untilDue(kLongestRest, monotonicSeconds());
  if (wait <= 0) return 0;
  waitForEvent(wait);
  return monotonicSeconds() - start;
}

// A change still to be shown, or the title to put back, cuts a wait of `wait` seconds short.
double SdlBackend::untilDue(double wait, double now) const {
  if (dirty()) wait = std::min(wait, std::max(0.0, lastPresent_ + presentInterval() - now));
  if (titleUntil_ >= 0) wait = std::min(wait, std::max(0.0, titleUntil_ - now));
  return wait;
}

// Sleeps on the host's event queue up to `wait` seconds; true when an event came (input wakes
// the program early) or the host program has output for it.
bool SdlBackend::waitForEvent(double wait) {
  if (waker_->readable()) return true;
  // The library's wait goes on through a signal, so a stop is looked for this often at least.
  wait = std::min(wait, kStopLookSeconds);
  const int ms = std::max(1, static_cast<int>(std::ceil(wait * 1000)));
  SDL_Event event;
  waker_->arm();
  const bool woken = SDL_WaitEventTimeout(&event, ms) != 0;
  waker_->disarm();
  lastPump_ = monotonicSeconds();  // the wait pumped the host's queue
  pollsUnlooked_ = kPollsPerClockLook;
  if (!woken) return false;
  intake(event);
  pumpEvents();
  takeWindowEvents();
  endIfCloseRequested();
  return true;
}

// Without pacing a program that waits in a poll loop would spin a core: when nothing has
// changed on the screen for a while, rest a little.
void SdlBackend::restWhenUnchanged() {
  if (Vga.frameVersion != restFrame_) {
    restFrame_ = Vga.frameVersion;
    idlePolls_ = 0;
  } else if (++idlePolls_ >= kIdlePollsBeforeRest) {
    idlePolls_ = 0;
    idle(0.002);
  }
}

// The close button ends the program at once, even in the middle of a long wait or a tune; so
// does a stop signal, by the same way out.
void SdlBackend::endIfCloseRequested() {
  endIfStopRequested();
  if (!closeRequested_) return;
  closeAllFiles();
  throw ProgramEnd{kEndedItself};
}

void SdlBackend::pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) intake(event);
}

// An event as the library gives it: the program's input waits for its polls; the selection's
// requests are answered at once, while the event's message is still the library's to read
// (another program waits for the answer).
void SdlBackend::intake(const SDL_Event& event) {
  if (event.type == wakeEvent_) return;
  if (event.type != SDL_SYSWMEVENT) {
    pending_.push_back(event);
    return;
  }
  if (!event.syswm.msg) return;
  if (std::optional<std::string> text = primaryEvent(primary_, *event.syswm.msg)) pasteText(*text);
}

// The program sees the buttons only when it polls them, so a quick click (press and release
// in one pump, or while the program was busy drawing) would be lost: each change of the
// buttons waits for a poll of its own, and the events after it wait with it.
void SdlBackend::applyPending() {
  while (!pending_.empty()) {
    const SDL_Event event = pending_.front();
    pending_.pop_front();
    if (handleEvent(event)) return;
  }
}

// What concerns the window and not the program (close, expose, resize) is dealt with while the
// program sleeps; its input stays for its next poll.
void SdlBackend::takeWindowEvents() {
  std::erase_if(pending_, [this](const SDL_Event& event) {
    if (event.type != SDL_QUIT && event.type != SDL_WINDOWEVENT) return false;
    handleEvent(event);
    return true;
  });
}

// Shift+Insert and Ctrl+Shift+V paste, as the host's terminals do.
bool isPasteKey(const SDL_Keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0, ctrl = (key.mod & KMOD_CTRL) != 0;
  return (key.sym == SDLK_INSERT && shift && !ctrl) || (key.sym == SDLK_v && shift && ctrl);
}

void SdlBackend::pasteClipboard() {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (text) pasteText(text);
  SDL_free(text);
}

// The middle button pastes the selection, as on the X desktop; where there is none (no X
// server), the clipboard.
void SdlBackend::pastePrimary() {
  if (!primary_.window) {
    pasteClipboard();
    return;
  }
  if (std::optional<std::string> text = askPrimary(primary_)) pasteText(*text);
}

// What is selected is the X server's selection at once, and the clipboard's, as before.
void SdlBackend::copyText(std::string_view text) {
  Backend::copyText(text);
  ownPrimary(primary_, text);
  SDL_SetClipboardText(std::string(text).c_str());
}

// True when the event changed the buttons.
bool SdlBackend::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        forceDraw_ = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pauseOnFocusLoss) {
        pauseUntilKey(true);
      }
      break;
    case SDL_TEXTINPUT:
      if (dropText_) {
        dropText_ = false;
        break;
      }
      for (char c : utf8ToCodePage437(event.text.text)) pushKey(std::string(1, c));
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      // A key's text comes after it and before the next key: a host that sends none for Alt
      // must not lose the next key's text.
      dropText_ = false;
      if (isPasteKey(key)) {
        pasteClipboard();
      } else if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) toggleFullscreen();
      } else if (key.sym == SDLK_F12 && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) toggleVideo();
      } else if (key.sym == SDLK_F12 && (key.mod & KMOD_CTRL)) {
        if (!event.key.repeat) toggleMute();
      } else if (key.sym == SDLK_F12) {
        if (!event.key.repeat) takeScreenshot();
      } else if (key.sym == SDLK_PAUSE && !(key.mod & KMOD_CTRL)) {
        // With Ctrl it is Break, for the program.
        if (!event.key.repeat) pauseUntilKey(false);
      } else if (std::string pc = pcKeyOfHostKey(key.sym, key.mod); !pc.empty()) {
        pushKey(pc);
        // Alt with a character key still sends that character as text; the code stands for it.
        dropText_ =
            (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL) && key.sym >= 32 && key.sym < 127;
      }
      break;
    }
    // Shift is read again with every move, turn and press: a drag let go with Shift held must
    // not leave the wheel that follows without it taken for a selection.
    case SDL_MOUSEMOTION:
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      moveMouseTo(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      mouseWheel(event.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      moveMouseTo(event.button.x, event.button.y);
      if (event.button.button == SDL_BUTTON_MIDDLE) {
        if (event.type == SDL_MOUSEBUTTONDOWN) pastePrimary();
        return false;
      }
      const int bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                      : event.button.button == SDL_BUTTON_RIGHT ? 2
                                                                : 0;
      const int before = Mouse.buttons;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouseSetButtons(Mouse.buttons | bit);
      } else {
        mouseSetButtons(Mouse.buttons & ~bit);
      }
      return Mouse.buttons != before;
    }
    default:
      break;
  }
  return false;
}

// Window coordinates are in points; the renderer's output may have more pixels (high DPI).
void SdlBackend::moveMouseTo(int windowX, int windowY) {
  int pointsWide = 0, pointsHigh = 0, outWidth = 0, outHeight = 0;
  SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  if (pointsWide <= 0 || pointsHigh <= 0) return;
  const double outX = (windowX + 0.5) * outWidth / pointsWide;
  const double outY = (windowY + 0.5) * outHeight / pointsHigh;
  const DesktopPoint p = desktopPointAt(shownBox(outWidth, outHeight), outX, outY);
  mouseMoveTo(p.x, p.y);
}

void SdlBackend::toggleFullscreen() {
  if (full_.on) {
    leaveFullScreen(window_, full_);
  } else {
    enterFullScreen(window_, full_);
  }
  forceDraw_ = true;
}

void SdlBackend::takeScreenshot() {
  const std::filesystem::path name = nextScreenshotName(options_.screenshotDir);
  if (name.empty()) return;
  try {
    saveScaledScreenshot(name, options_.screenshotScale);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zavo: %s\n", error.what());
    return;
  }
  recordShot(name.string());
  // The name in the title for a moment: the user sees that the key worked, and where it went.
  // Paused, the title keeps saying so.
  if (paused_) {
    SDL_SetWindowTitle(window_, (std::string(kPausedTitle) + ", saved " + name.string()).c_str());
  } else {
    noteInTitle("saved " + name.string());
  }
}

// The host's key, never the program's: a PC had no mute, so no program waits for this one.
void SdlBackend::toggleMute() {
  if (audio_) SDL_LockAudioDevice(audio_);
  muted_ = !muted_;
  if (audio_) SDL_UnlockAudioDevice(audio_);
  noteInTitle(muted_ ? "sound off" : "sound on");
}

void SdlBackend::noteInTitle(const std::string& note) {
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note).c_str());
  titleUntil_ = monotonicSeconds() + kTitleNoteSeconds;
}

// As the Pause key stopped a PC: nothing of the machine runs and its clock stands still until
// the next key, which the program never sees. The window still redraws, with the word over the
// picture, and can be closed. Paused for the lost focus, the focus coming back resumes too.
void SdlBackend::pauseUntilKey(bool untilFocus) {
  const double start = monotonicSeconds();
  if (audio_) SDL_PauseAudioDevice(audio_, 1);
  SDL_SetWindowTitle(window_, kPausedTitle);
  paused_ = true;
  draw();
  bool resumed = false;
  while (!resumed && !closeRequested_) {
    endIfStopRequested();
    SDL_Event event;
    if (!pending_.empty()) {
      event = pending_.front();
      pending_.pop_front();
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(kStopLookSeconds * 1000)) == 0) {
      continue;
    } else if (event.type == SDL_SYSWMEVENT) {
      intake(event);
      continue;
    }
    resumed = pausedEvent(event, untilFocus);
    if (forceDraw_) draw();
  }
  paused_ = false;
  forceDraw_ = true;  // the word goes
  // The resuming key's text follows it: dropped with it.
  dropText_ = true;
  pausedSeconds_ += monotonicSeconds() - start;
  titleUntil_ = -1;
  SDL_SetWindowTitle(window_, steadyTitle().c_str());
  if (audio_) SDL_PauseAudioDevice(audio_, 0);
  lastPump_ = monotonicSeconds();
  endIfCloseRequested();
}

// True when the event resumes. Alt+Enter and F12 are the window's own and leave it paused (a
// picture of the moment paused is what F12 is for); any other key resumes.
bool SdlBackend::pausedEvent(const SDL_Event& event, bool untilFocus) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (event.key.repeat) return false;
      if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
        toggleFullscreen();
        return false;
      }
      if (key.sym == SDLK_F12 && !(key.mod & (KMOD_ALT | KMOD_CTRL))) {
        takeScreenshot();
        return false;
      }
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return untilFocus;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        forceDraw_ = true;
      }
      return false;
    default:
      return false;
  }
}

// White on black, one texture made once.
// A line of text in the 8x16 font, `margin` pixels of its paper round it.
SDL_Texture* textLabel(SDL_Renderer* renderer, std::string_view text, int margin, Uint32 ink,
                       Uint32 paper) {
  const int length = static_cast<int>(text.size());
  const int width = length * 8 + 2 * margin, height = 16 + 2 * margin;
  SDL_Texture* label = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, width, height);
  if (!label) return nullptr;
  std::vector<Uint32> pixels(static_cast<size_t>(width) * height, paper);
  for (int c = 0; c < length; ++c) {
    const uint8_t* glyph = glyph8x16(static_cast<uint8_t>(text[size_t(c)]));
    for (int row = 0; row < 16; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (!(glyph[row] & (0x80 >> bit))) continue;
        const int x = margin + c * 8 + bit, y = margin + row;
        pixels[static_cast<size_t>(y) * width + x] = ink;
      }
    }
  }
  SDL_UpdateTexture(label, nullptr, pixels.data(), width * 4);
  return label;
}

void SdlBackend::makePausedLabel() {
  const int length = static_cast<int>(std::strlen(kPausedLabel));
  labelWidth_ = length * 8 + 2 * kLabelMargin;
  labelHeight_ = 16 + 2 * kLabelMargin;
  pausedLabel_ = textLabel(renderer_, kPausedLabel, kLabelMargin, 0xFFFFFFFFu, 0xFF000000u);
}

// While the history is paged back: how far, over the top right corner of the picture, one text
// row high at the picture's scale, drawn as the pointer is (never into the frame buffer, so
// never in a screenshot or a film).
void SdlBackend::drawHistoryPosition(const PictureBox& box) {
  const std::string text = scrollbackPosition();
  if (text.empty()) return;
  if (text != positionText_ || !positionLabel_) {
    if (positionLabel_) SDL_DestroyTexture(positionLabel_);
    positionText_ = text;
    positionWidth_ = static_cast<int>(text.size()) * 8;
    // Black on the grey of the menu bar.
    positionLabel_ = textLabel(renderer_, text, 0, 0xFF000000u, 0xFFAAAAAAu);
  }
  if (!positionLabel_ || Vga.width <= 0 || Vga.height <= 0) return;
  // One row of the mode's text cells, its characters a cell wide each.
  const double across = double(box.width) / Vga.width, down = double(box.height) / Vga.height;
  const int rowHeight = Vga.mode == 13 ? 8 : 16;
  const int width = int(positionWidth_ * across), height = int(rowHeight * down);
  const SDL_Rect to{box.x + box.width - width, box.y, width, height};
  SDL_RenderCopy(renderer_, positionLabel_, nullptr, &to);
}

// In the middle of the picture, as many output pixels to a label pixel as the picture has to
// one of 640x480's, whole.
void SdlBackend::drawPausedLabel(const PictureBox& box) {
  if (!pausedLabel_) return;
  const int times = std::max(1, std::min(box.width / 640, box.height / 480));
  const int width = labelWidth_ * times, height = labelHeight_ * times;
  const SDL_Rect to{box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width,
                    height};
  SDL_RenderCopy(renderer_, pausedLabel_, nullptr, &to);
}

void SdlBackend::restoreTitle() {
  if (titleUntil_ < 0 || monotonicSeconds() < titleUntil_) return;
  titleUntil_ = -1;
  SDL_SetWindowTitle(window_, steadyTitle().c_str());
}

// The title between notes says which films run: the command line's, a clip of the user's, or
// both.
std::string SdlBackend::steadyTitle() const {
  const bool session = videoRunning(Film::Session), clip = videoRunning(Film::Clip);
  std::string title = kTitle;
  if (session || clip) title += " - recording ";
  if (session) title += std::filesystem::path(videoFile(Film::Session)).filename().string();
  if (session && clip) title += " and ";
  if (clip) title += "clip " + std::filesystem::path(videoFile(Film::Clip)).filename().string();
  return title;
}

// Alt+F12 starts a clip (zavoNNNN.gif, numbered as the screenshots are and where they go) and
// stops it. The film of --video runs on from the run's start to its end either way.
void SdlBackend::toggleVideo() {
  if (videoRunning(Film::Clip)) {
    const std::string name = videoFile(Film::Clip);
    noteInTitle(finishVideo(Film::Clip) ? "clip saved " + name
                                        : "clip " + name + " not written completely");
    return;
  }
  const std::filesystem::path name = nextScreenshotName(options_.screenshotDir, ".gif");
  const auto problem = name.empty() ? std::optional<std::string>("no free name")
                                    : startVideo(name.string(), Film::Clip);
  if (problem) {
    noteInTitle("no clip: " + *problem);
    return;
  }
  titleUntil_ = -1;
  SDL_SetWindowTitle(window_, steadyTitle().c_str());
}

// A recorded session runs on the emulated clock, and its tunes take their time on it too.
double SdlBackend::soundClock() {
  return pacing().emulatedClock ? clockSeconds() : monotonicSeconds();
}

// ---- Sound ---------------------------------------------------------------------------------

void SdlBackend::openAudio() {
  SDL_AudioSpec want{};
  want.freq = kSpeakerRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlBackend::fillAudio;
  want.userdata = this;
  std::string why;
  {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else {
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (!audio_) why = SDL_GetError();
    }
  }
  // No sound card (a server without one, a test under a virtual display): the queue's timing
  // still runs, silently.
  if (!audio_) {
    std::fprintf(stderr, "zavo: no sound device (%s); going on without sound\n", why.c_str());
    return;
  }
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlBackend::fillAudio(void* self, Uint8* stream, int bytes) {
  auto* backend = static_cast<SdlBackend*>(self);
  const std::span<int16_t> samples(reinterpret_cast<int16_t*>(stream),
                                   static_cast<size_t>(bytes) / sizeof(int16_t));
  fillSpeakerSamples(backend->speaker_, samples);
  applyVolume(samples, backend->options_.volume, backend->muted_);
}

void SdlBackend::queueTones(std::span<const Tone> tones) {
  videoTones(tones);
  double total = 0;
  for (const Tone& tone : tones) {
    if (tone.seconds > 0) total += std::min(tone.seconds, 3600.0);
  }
  if (audio_) {
    SDL_LockAudioDevice(audio_);
    for (const Tone& tone : tones) queueSpeakerTone(speaker_, tone);
    SDL_UnlockAudioDevice(audio_);
  }
  // Silent or not, the tones take their time in real time, after those still sounding.
  soundEnds_ = std::max(soundEnds_, soundClock()) + total;
}

double SdlBackend::queuedSoundSeconds() {
  return std::max(0.0, soundEnds_ - soundClock());
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options, EventFeed feed) {
  return std::make_unique<SdlBackend>(options, std::move(feed));
}

}  // namespace zavo
