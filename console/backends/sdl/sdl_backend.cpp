// The window backend's glue: the window, its presenting (sdl_present), its input (sdl_input)
// and its speaker (sdl_sound) put together, with the program's polls and sleeps, the host's
// keys' actions and pause; the title is sdl_title's.
#include "console/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "console/backends/sdl/sdl_input.h"
#include "console/backends/sdl/sdl_present.h"
#include "console/backends/sdl/sdl_primary.h"
#include "console/backends/sdl/sdl_sound.h"
#include "console/backends/sdl/sdl_title.h"
#include "console/backends/sdl/sdl_waker.h"
#include "console/backends/sdl/sdl_window.h"
#include "console/capture/capture.h"
#include "console/capture/screenshot.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/events/recorder.h"
#include "console/input/keyboard.h"
#include "console/pacing.h"
#include "console/stop.h"

namespace zavo {

namespace {

// Input is looked at no more often than this: a poll loop calls deliverInput tens of
// thousands of times a second, and the host's event queue need not be pumped at that rate.
// A program that keeps pace sleeps in idle() far more often, and the sleep pumps too; so this
// matters only while the program is busy. Even the clock is read at every 16th poll only.
constexpr double kPumpInterval = 0.005;
constexpr int kPollsPerClockLook = 16;
constexpr double kStopLookSeconds = 0.1;
// --speed max: polls in a row with nothing new on the screen before the window idles a little.
constexpr int kIdlePollsBeforeRest = 2000;
// The longest a loop that only polls sleeps at a time before it looks round (a stop asked for).
constexpr double kLongestRest = 0.5;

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
  void endIfCloseRequested();
  void restWhenUnchanged();
  double untilDue(double wait, double now) const;
  bool waitForEvent(double wait);
  void pumpEvents();
  void applyPending();
  void takeWindowEvents();
  bool handleEvent(const SDL_Event& event);
  void hostAction(HostAction action);
  void toggleFullscreen();
  void pastePrimary();
  void intake(const SDL_Event& event);
  void takeScreenshot();
  void toggleMute();
  void noteInTitle(const std::string& note);
  void toggleVideo();
  void pauseUntilKey(bool untilFocus);
  bool pausedEvent(const SDL_Event& event, bool untilFocus);
  void keepPlace();
  double soundClock();

  WindowOptions options_;
  EventFeed feed_;
  bool hasEvents_;
  uint32_t wakeEvent_ = 0;  // posted by waker_: the host program has output
  std::unique_ptr<OutputWaker> waker_;
  SDL_Window* window_ = nullptr;
  SdlScreen screen_;
  SdlInput input_;
  SdlSound sound_;

  double tick_;  // seconds per performance-counter tick
  double lastPump_ = -1;
  int pollsUnlooked_ = kPollsPerClockLook;  // the first poll looks
  uint64_t restFrame_ = 0;  // --speed max: the frame of the last poll, and polls since it changed
  int idlePolls_ = 0;
  bool closeRequested_ = false;
  SdlTitle title_;
  FullScreen full_;
  PrimarySelection primary_;  // the X server's, where the window is on one
  double pausedSeconds_ = 0;  // host time spent paused, which the machine's clock never saw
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
  window_ = SDL_CreateWindow(steadyTitleText().c_str(), opening.x, opening.y, opening.width,
                             opening.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error(SDL_GetError());
  title_.window = window_;
  SDL_SetWindowMinimumSize(window_, 320, 240);
  placeWindow(window_, opening.x, opening.y);
  if (opening.fullscreen) enterFullScreen(window_, full_);
  try {
    openSdlScreen(screen_, window_, options_.integerScaling);
  } catch (const std::runtime_error&) {
    SDL_DestroyWindow(window_);
    throw;
  }
  openPrimary(primary_, window_);

  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  openSdlSound(sound_, options_.volume, options_.mute);
}

SdlBackend::~SdlBackend() {
  keepPlace();
  endClip();
  closeSdlSound(sound_);
  closeSdlScreen(screen_);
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

void SdlBackend::present() {
  restoreTitle(title_, monotonicSeconds());
  presentSdlScreen(screen_, monotonicSeconds());
}

// ---- Polls and sleeps ----------------------------------------------------------------------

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
  if (hasEvents_ || !input_.pending.empty() || waker_->readable()) return 0;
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
  if (sdlScreenDirty(screen_)) {
    wait = std::min(wait, std::max(0.0, screen_.lastPresent + sdlPresentInterval(screen_) - now));
  }
  if (title_.until >= 0) wait = std::min(wait, std::max(0.0, title_.until - now));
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

// ---- Events --------------------------------------------------------------------------------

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
    input_.pending.push_back(event);
    return;
  }
  if (!event.syswm.msg) return;
  if (std::optional<std::string> text = primaryEvent(primary_, *event.syswm.msg)) pasteText(*text);
}

// The program sees the buttons only when it polls them, so a quick click (press and release
// in one pump, or while the program was busy drawing) would be lost: each change of the
// buttons waits for a poll of its own, and the events after it wait with it.
void SdlBackend::applyPending() {
  while (!input_.pending.empty()) {
    const SDL_Event event = input_.pending.front();
    input_.pending.pop_front();
    if (handleEvent(event)) return;
  }
}

// What concerns the window and not the program (close, expose, resize) is dealt with while the
// program sleeps; its input stays for its next poll.
void SdlBackend::takeWindowEvents() {
  std::erase_if(input_.pending, [this](const SDL_Event& event) {
    if (event.type != SDL_QUIT && event.type != SDL_WINDOWEVENT) return false;
    handleEvent(event);
    return true;
  });
}

// True when the event changed the buttons.
bool SdlBackend::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        screen_.forceDraw = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pauseOnFocusLoss) {
        pauseUntilKey(true);
      }
      return false;
    default:
      break;
  }
  const SdlInputOutcome outcome = giveSdlInput(input_, screen_, event);
  if (outcome.pasteSelection) pastePrimary();
  hostAction(outcome.action);
  return outcome.buttonsChanged;
}

void SdlBackend::hostAction(HostAction action) {
  switch (action) {
    case HostAction::none:
      break;
    case HostAction::screenshot:
      takeScreenshot();
      break;
    case HostAction::clip:
      toggleVideo();
      break;
    case HostAction::mute:
      toggleMute();
      break;
    case HostAction::fullScreen:
      toggleFullscreen();
      break;
    case HostAction::pause:
      pauseUntilKey(false);
      break;
    case HostAction::paste:
      pasteSdlClipboard();
      break;
  }
}

// The middle button pastes the selection, as on the X desktop; where there is none (no X
// server), the clipboard.
void SdlBackend::pastePrimary() {
  if (!primary_.window) {
    pasteSdlClipboard();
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

// ---- Host actions --------------------------------------------------------------------------

void SdlBackend::toggleFullscreen() {
  if (full_.on) {
    leaveFullScreen(window_, full_);
  } else {
    enterFullScreen(window_, full_);
  }
  screen_.forceDraw = true;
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
  if (screen_.paused) {
    showPausedTitle(title_, "saved " + name.string());
  } else {
    noteInTitle("saved " + name.string());
  }
}

void SdlBackend::toggleMute() {
  noteInTitle(toggleSdlMute(sound_) ? "sound off" : "sound on");
}

void SdlBackend::noteInTitle(const std::string& note) {
  zavo::noteInTitle(title_, note, monotonicSeconds());
}

// As the Pause key stopped a PC: nothing of the machine runs and its clock stands still until
// the next key, which the program never sees. The window still redraws, with the word over the
// picture, and can be closed. Paused for the lost focus, the focus coming back resumes too.
void SdlBackend::pauseUntilKey(bool untilFocus) {
  const double start = monotonicSeconds();
  pauseSdlSound(sound_, true);
  showPausedTitle(title_);
  screen_.paused = true;
  drawSdlScreen(screen_);
  bool resumed = false;
  while (!resumed && !closeRequested_) {
    endIfStopRequested();
    SDL_Event event;
    if (!input_.pending.empty()) {
      event = input_.pending.front();
      input_.pending.pop_front();
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(kStopLookSeconds * 1000)) == 0) {
      continue;
    } else if (event.type == SDL_SYSWMEVENT) {
      intake(event);
      continue;
    }
    resumed = pausedEvent(event, untilFocus);
    if (screen_.forceDraw) drawSdlScreen(screen_);
  }
  screen_.paused = false;
  screen_.forceDraw = true;  // the word goes
  // The resuming key's text follows it: dropped with it.
  input_.dropText = true;
  pausedSeconds_ += monotonicSeconds() - start;
  showSteadyTitle(title_);
  pauseSdlSound(sound_, false);
  lastPump_ = monotonicSeconds();
  endIfCloseRequested();
}

// True when the event resumes. The host keys that work while paused (full screen; F12, since a
// picture of the moment paused is what it is for) leave it paused; any other key resumes.
bool SdlBackend::pausedEvent(const SDL_Event& event, bool untilFocus) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      return false;
    case SDL_KEYDOWN: {
      if (event.key.repeat) return false;
      const SDL_Keysym& key = event.key.keysym;
      const HostAction action = hostActionOf(hostKeyOfSdl(key.sym), heldOfSdl(key.mod));
      if (!hostActionWhilePaused(action)) return true;
      hostAction(action);
      return false;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return untilFocus;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        screen_.forceDraw = true;
      }
      return false;
    default:
      return false;
  }
}

// Alt+F12 starts a clip (zavoNNNN.gif, numbered as the screenshots are and where they go) and
// stops it.
void SdlBackend::toggleVideo() {
  const std::string note = toggleClip(options_.screenshotDir);
  if (!note.empty()) {
    noteInTitle(note);
    return;
  }
  showSteadyTitle(title_);
}

// ---- Sound ---------------------------------------------------------------------------------

// A recorded session runs on the emulated clock, and its tunes take their time on it too.
double SdlBackend::soundClock() {
  return pacing().emulatedClock ? clockSeconds() : monotonicSeconds();
}

void SdlBackend::queueTones(std::span<const Tone> tones) {
  queueSdlTones(sound_, tones, soundClock());
}

double SdlBackend::queuedSoundSeconds() {
  return sdlQueuedSeconds(sound_, soundClock());
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options, EventFeed feed) {
  return std::make_unique<SdlBackend>(options, std::move(feed));
}

}  // namespace zavo
