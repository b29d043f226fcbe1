#include "console/backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "console/backends/headless/headless.h"
#include "console/backends/web/web_keys.h"
#include "console/capture/capture.h"
#include "console/capture/screenshot.h"
#include "console/capture/shown.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/hostkeys.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/input/pointer.h"
#include "console/pacing.h"
#include "console/sound/speaker.h"
#include "console/terminal/scrollback.h"

// The page's half of the backend is in web_page.js (Module.zavoPage); these are its doors.
// clang-format off

// A string made by the page, handed over in memory that the caller frees.
EM_JS(char*, zavoPageText, (const char* what), {
  var text = Module.zavoPage.text(UTF8ToString(what));
  var size = lengthBytesUTF8(text) + 1;
  var copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
EM_JS(double, zavoPageCivilNow, (), { return Module.zavoPage.civilNow(); });
EM_JS(void, zavoPageShowPicture, (const uint8_t* rgba, int width, int height), {
  Module.zavoPage.showPicture(rgba, width, height);
});
EM_JS(void, zavoPageSetArrow, (const uint8_t* rgba, int width, int height), {
  Module.zavoPage.setArrow(rgba, width, height);
});
EM_JS(void, zavoPageShowPointer, (int shown, int x, int y), {
  Module.zavoPage.showPointer(shown, x, y);
});
EM_JS(void, zavoPageShowPosition, (const char* text, int rows), {
  Module.zavoPage.showPosition(UTF8ToString(text), rows);
});
EM_JS(void, zavoPagePlay, (const int16_t* samples, int count, int rate), {
  Module.zavoPage.play(samples, count, rate);
});
EM_JS(void, zavoPageDownload, (const char* file, const char* name), {
  Module.zavoPage.download(UTF8ToString(file), UTF8ToString(name));
});
EM_JS(void, zavoPagePublishShot, (const char* name, const char* file), {
  Module.zavoPage.publishShot(UTF8ToString(name), UTF8ToString(file));
});
EM_JS(void, zavoPageEnded, (int status, const char* message), {
  Module.zavoPage.ended(status, UTF8ToString(message));
});
// Makes the working folder (reading the kept one back from the browser takes a while).
EM_JS(void, zavoPagePrepareFolder, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.zavoPage.prepareFolder(wakeUp); });
});
// Sleeps up to `ms` milliseconds with the browser in charge (-1: with no timer, until input);
// input wakes it early. Listed in
// ASYNCIFY_IMPORTS: the program's stack is put aside meanwhile and brought back.
EM_JS(void, zavoPageSleep, (int ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.zavoPage.sleep(ms, wakeUp); });
});
// clang-format on

namespace zavo {

namespace {

constexpr double kPresentInterval = 1.0 / 60;
// A browser's timer costs far more to wake than the host's (a quarter of a millisecond of the
// page's CPU each time): the page sleeps a frame at the least, and the pacing catches up on
// what it owes in one stretch after it. Input still wakes it at once.
constexpr double kShortestSleep = 1.0 / 60;
constexpr const char* kScreenshotFile = "/tmp/zavo-screenshot.png";

double nowSeconds() {
  return emscripten_get_now() / 1000.0;
}

// What the page's listeners hand in, kept for the program's polls.
struct PageInput {
  enum class Kind { key, move, buttons, wheel, paste, screenshot, mute } kind;
  std::string key;  // the PC key, or the pasted text (UTF-8)
  int x = 0, y = 0;
  int buttons = 0;
  int wheel = 0;  // steps, up positive
  bool shift = false;
};

// The canvas (and the pointer over it), kept up to date by both of the page's backends.
struct Canvas {
  std::vector<Rgb> rgb;
  std::vector<uint8_t> rgba;
  ShownPicture shown;
  std::string shownPosition;  // the history's place, over the canvas as the pointer is
  bool force = true;

  bool dirty(bool withPointer) const { return force || changedSinceShown(shown, withPointer); }

  void draw(bool withPointer) {
    const int width = Vga.width, height = Vga.height;
    if (width <= 0 || height <= 0 || width > 640 || height > 480) return;
    if (force || Vga.frameVersion != shown.frame) {
      rgb.resize(static_cast<size_t>(width) * height);
      renderShownPicture(rgb);
      rgba.resize(rgb.size() * 4);
      for (size_t i = 0; i < rgb.size(); ++i) {
        rgba[i * 4] = rgb[i].r;
        rgba[i * 4 + 1] = rgb[i].g;
        rgba[i * 4 + 2] = rgb[i].b;
        rgba[i * 4 + 3] = 255;
      }
      zavoPageShowPicture(rgba.data(), width, height);
    }
    const ShownPicture now = shownPictureNow(withPointer);
    if (force || now.pointer != shown.pointer || now.x != shown.x || now.y != shown.y) {
      zavoPageShowPointer(now.pointer, now.x, now.y);
    }
    shown = now;
    const std::string position = withPointer ? scrollbackPosition() : std::string();
    if (force || position != shownPosition) {
      zavoPageShowPosition(position.c_str(), Vga.textRows);
      shownPosition = position;
    }
    force = false;
  }
};

class WebBackend;
WebBackend* Listening = nullptr;  // the backend the page's input goes to

class WebBackend : public Backend {
 public:
  WebBackend() {
    std::vector<uint8_t> arrow(kArrowWidth * kArrowHeight * 4, 0);
    for (int y = 0; y < kArrowHeight; ++y) {
      for (int x = 0; x < kArrowWidth; ++x) {
        const char c = kArrowShape[y][x];
        if (c == ' ') continue;
        uint8_t* p = &arrow[(y * kArrowWidth + x) * 4];
        p[0] = p[1] = p[2] = c == '.' ? 255 : 0;
        p[3] = 255;
      }
    }
    zavoPageSetArrow(arrow.data(), kArrowWidth, kArrowHeight);
    Listening = this;
  }
  ~WebBackend() override {
    Listening = nullptr;
    canvas_.force = true;
    canvas_.draw(false);  // the last picture stays on the page, without the pointer
  }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool realTime() const override { return true; }
  double monotonicSeconds() override { return nowSeconds(); }

  void deliverInput() override { applyPending(); }

  void present() override {
    if (!canvas_.dirty(true)) return;
    const double now = nowSeconds();
    if (lastPresent_ >= 0 && now - lastPresent_ < kPresentInterval) return;
    lastPresent_ = now;
    canvas_.draw(true);
    picturePresented(clockSeconds());
  }

  void idle(double seconds) override {
    const double end = nowSeconds() + seconds;
    for (;;) {
      present();
      const double now = nowSeconds();
      double wait = end - now;
      if (wait <= 0) return;
      // A change still to be shown wakes the loop when its present is allowed.
      if (canvas_.dirty(true))
        wait = std::min(wait, std::max(0.0, lastPresent_ + kPresentInterval - now));
      const uint64_t heard = inputsHeard_;
      zavoPageSleep(static_cast<int>(std::ceil(std::max(wait, kShortestSleep) * 1000)));
      if (inputsHeard_ != heard) return;  // input wakes the program early; its next poll takes it
    }
  }

  int64_t quietPollsAhead() override { return INT64_MAX; }

  // With a change still to be shown the pacing's own sleep, which has a timer, goes on.
  double restUntilInput() override {
    if (!pending_.empty()) return 0;
    present();
    if (canvas_.dirty(true)) return 0;
    const double start = nowSeconds();
    zavoPageSleep(-1);
    return nowSeconds() - start;
  }

  void queueTones(std::span<const Tone> tones) override {
    double total = 0;
    for (const Tone& tone : tones) {
      if (tone.seconds > 0) total += std::min(tone.seconds, 3600.0);
    }
    // The tones of one call as one stretch of samples, after those already sent: the wave's
    // phase and the fractions of samples carry over as in the window.
    for (const Tone& tone : tones) queueSpeakerTone(speaker_, tone);
    int64_t count = 0;
    for (const SpeakerQueue::Part& part : speaker_.parts) count += part.samples;
    if (count > 0 && count <= 3600LL * kSpeakerRate && !muted_) {
      samples_.resize(static_cast<size_t>(count));
      fillSpeakerSamples(speaker_, samples_);
      zavoPagePlay(samples_.data(), static_cast<int>(count), kSpeakerRate);
    }
    speaker_.parts.clear();
    soundEnds_ = std::max(soundEnds_, nowSeconds()) + total;
  }

  double queuedSoundSeconds() override { return std::max(0.0, soundEnds_ - nowSeconds()); }

  // The host's key, as in the window: the tones take their time, unheard.
  void toggleMute() { muted_ = !muted_; }

  void take(PageInput input) {
    pending_.push_back(std::move(input));
    ++inputsHeard_;
  }

 private:
  // Each change of the buttons waits for a poll of its own, so that a quick click is seen.
  void applyPending() {
    while (!pending_.empty()) {
      PageInput input = std::move(pending_.front());
      pending_.pop_front();
      switch (input.kind) {
        case PageInput::Kind::key:
          pushKey(input.key);
          break;
        case PageInput::Kind::move:
          Mouse.shift = input.shift;
          mouseMoveTo(input.x, input.y);
          break;
        case PageInput::Kind::wheel:
          Mouse.shift = input.shift;
          mouseMoveTo(input.x, input.y);
          mouseWheel(input.wheel);
          break;
        case PageInput::Kind::paste:
          pasteText(input.key);
          break;
        case PageInput::Kind::buttons: {
          Mouse.shift = input.shift;
          mouseMoveTo(input.x, input.y);
          const int before = Mouse.buttons;
          mouseSetButtons(input.buttons);
          if (Mouse.buttons != before) return;
          break;
        }
        case PageInput::Kind::screenshot:
          takeScreenshot();
          break;
        case PageInput::Kind::mute:
          toggleMute();
          break;
      }
    }
  }

  void takeScreenshot() {
    try {
      saveScreenshot(kScreenshotFile);
      char name[16];
      std::snprintf(name, sizeof name, "zavo%04d.png", ++screenshots_);
      zavoPageDownload(kScreenshotFile, name);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zavo: %s\n", error.what());
    }
  }

  Canvas canvas_;
  double lastPresent_ = -1;
  std::deque<PageInput> pending_;
  uint64_t inputsHeard_ = 0;
  SpeakerQueue speaker_;
  std::vector<int16_t> samples_;
  double soundEnds_ = 0;
  bool muted_ = false;
  int screenshots_ = 0;
};

// Headless, with the picture shown and the page given a moment now and then (the clock is
// virtual, so when that happens changes nothing in the run).
class WebEventsBackend : public HeadlessBackend {
 public:
  explicit WebEventsBackend(EventFeed events) : HeadlessBackend(std::move(events)) {
    std::filesystem::create_directories(kShotFolder);
    feed().shotFolder = kShotFolder;
    feed().afterShot = [](const std::string& name, const std::filesystem::path& file) {
      zavoPagePublishShot(name.c_str(), file.c_str());
    };
  }
  ~WebEventsBackend() override { canvas_.draw(false); }
  WebEventsBackend(const WebEventsBackend&) = delete;
  WebEventsBackend& operator=(const WebEventsBackend&) = delete;

  void deliverInput() override {
    if (++polls_ % kPollsPerLook == 0) {
      const double now = nowSeconds();
      if (now - lastBreath_ >= kBreathInterval) {
        canvas_.draw(false);
        zavoPageSleep(0);
        lastBreath_ = nowSeconds();
      }
    }
    HeadlessBackend::deliverInput();
  }

 private:
  static constexpr const char* kShotFolder = "/shots";
  static constexpr int kPollsPerLook = 1024;
  static constexpr double kBreathInterval = 0.05;
  Canvas canvas_;
  unsigned polls_ = 0;
  double lastBreath_ = 0;
};

std::string takeText(char* text) {
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

}  // namespace

PageStart pageStart() {
  zavoPagePrepareFolder();
  PageStart start;
  start.withEvents = takeText(zavoPageText("mode")) == "events";
  start.events = takeText(zavoPageText("events"));
  start.folder = takeText(zavoPageText("folder"));
  start.civilNow = static_cast<int64_t>(zavoPageCivilNow());
  return start;
}

std::unique_ptr<Backend> makeWebBackend() {
  return std::make_unique<WebBackend>();
}

std::unique_ptr<Backend> makeWebEventsBackend(EventFeed feed) {
  return std::make_unique<WebEventsBackend>(std::move(feed));
}

void pageEnded(int status, const std::string& message) {
  zavoPageEnded(status, message.c_str());
}

}  // namespace zavo

// The page's listeners. Each returns 1 when the program takes the input, so that the page
// keeps the browser from acting on it too (Tab, Backspace, the function keys).

// The host's keys by the window's table; what only the browser can do is handed back to the
// page: 2 for full screen (asked for while the key's event runs), 3 for a paste (the browser's
// paste event brings the text).
extern "C" EMSCRIPTEN_KEEPALIVE int zavo_web_key(const char* key, const char* code, int ctrl,
                                                 int alt, int shift, int meta, int repeat) {
  const std::string_view name(key);
  const zavo::BrowserModifiers held{ctrl != 0, alt != 0, shift != 0, meta != 0};
  const zavo::HostAction action = zavo::hostActionOf(zavo::hostKeyOfBrowserKey(name, code),
                                                     {held.ctrl, held.alt, held.shift, held.meta});
  if (action == zavo::HostAction::paste) return 3;
  if (action == zavo::HostAction::fullScreen) return repeat ? 1 : 2;
  if (!zavo::Listening) return 0;
  if (action != zavo::HostAction::none && repeat && !zavo::hostActionRepeats(action)) return 1;
  switch (action) {
    case zavo::HostAction::screenshot:
      zavo::Listening->take({zavo::PageInput::Kind::screenshot});
      return 1;
    case zavo::HostAction::mute:
      zavo::Listening->take({zavo::PageInput::Kind::mute});
      return 1;
    case zavo::HostAction::clip:  // the page makes no films
      return 1;
    case zavo::HostAction::pause:  // the page does not stop the machine: Pause is the browser's
      return 0;
    default:
      break;
  }
  std::string pc = zavo::pcKeyOfBrowserKey(name, code, held);
  if (pc.empty()) return 0;
  zavo::Listening->take({zavo::PageInput::Kind::key, std::move(pc)});
  return 1;
}

// A pointer position as fractions of the canvas's shown size; buttons as the driver's mask
// (1 left, 2 right), or -1 for a move only; with Shift held or not.
extern "C" EMSCRIPTEN_KEEPALIVE int zavo_web_pointer(double fx, double fy, int buttons, int shift) {
  if (!zavo::Listening) return 0;
  zavo::PageInput input{buttons < 0 ? zavo::PageInput::Kind::move : zavo::PageInput::Kind::buttons};
  input.x = zavo::desktopCoordinate(fx, 640);
  input.y = zavo::desktopCoordinate(fy, 480);
  input.buttons = std::max(0, buttons) & 3;
  input.shift = shift != 0;
  zavo::Listening->take(std::move(input));
  return 1;
}

// The wheel turned over the canvas by whole steps, up positive.
extern "C" EMSCRIPTEN_KEEPALIVE int zavo_web_wheel(double fx, double fy, int steps, int shift) {
  if (!zavo::Listening || steps == 0) return 0;
  zavo::PageInput input{zavo::PageInput::Kind::wheel};
  input.x = zavo::desktopCoordinate(fx, 640);
  input.y = zavo::desktopCoordinate(fy, 480);
  input.wheel = steps;
  input.shift = shift != 0;
  zavo::Listening->take(std::move(input));
  return 1;
}

// The browser's paste: typed as the window types its clipboard.
extern "C" EMSCRIPTEN_KEEPALIVE int zavo_web_paste(const char* text) {
  if (!zavo::Listening) return 0;
  zavo::Listening->take({zavo::PageInput::Kind::paste, std::string(text)});
  return 1;
}
