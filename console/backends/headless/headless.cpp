#include "console/backends/headless/headless.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "console/display/screenshot.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/input/keynames.h"
#include "console/input/mouse.h"
#include "console/input/recorder.h"
#include "console/pacing.h"

namespace zavo {

namespace {

[[noreturn]] void malformed(int line, const std::string& what) {
  throw EventsError("events line " + std::to_string(line) + ": " + what);
}

template <typename Number = int>
Number parseInt(std::string_view text, int line, const char* what) {
  Number value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    malformed(line, std::string("bad ") + what + " \"" + std::string(text) + "\"");
  }
  return value;
}

// Splits "word rest of line" at the first blank.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int parseButton(std::string_view name, int line) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  malformed(line, "unknown button \"" + std::string(name) + "\"");
}

void parsePoint(std::string_view args, int line, InputEvent& event) {
  auto [xs, ys] = splitWord(args);
  if (ys.find(' ') != std::string_view::npos) malformed(line, "too many numbers");
  event.x = parseInt(xs, line, "x");
  event.y = parseInt(ys, line, "y");
}

}  // namespace

std::vector<InputEvent> parseEvents(std::string_view text) {
  std::vector<InputEvent> events;
  int lineNumber = 0;
  bool together = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

    auto [word, args] = splitWord(line);
    if (word != "type") args = trimmedRight(args);
    InputEvent event{};
    event.line = lineNumber;
    event.together = together;
    if (word == "move" || word == "click") {
      event.kind = InputEvent::Kind::move;
      parsePoint(args, lineNumber, event);
      events.push_back(event);
      if (word == "click") {
        InputEvent press{InputEvent::Kind::down};
        press.button = 1;
        press.line = lineNumber;
        press.together = together;
        events.push_back(press);
        press.kind = InputEvent::Kind::up;
        events.push_back(press);
      }
    } else if (word == "down" || word == "up") {
      event.kind = word == "down" ? InputEvent::Kind::down : InputEvent::Kind::up;
      event.button = parseButton(args, lineNumber);
      events.push_back(event);
    } else if (word == "key") {
      event.kind = InputEvent::Kind::key;
      if (auto keyText = keyTextOfName(args)) {
        event.key = *keyText;
      } else {
        malformed(lineNumber,
                  "unknown key \"" + std::string(args) + "\"; keys are " + validKeyNames());
      }
      events.push_back(event);
    } else if (word == "type") {
      for (char c : args) {
        InputEvent key{InputEvent::Kind::key};
        key.key = std::string(1, c);
        key.line = lineNumber;
        key.together = together;
        events.push_back(key);
      }
    } else if (word == "wait") {
      together = false;
      event.kind = InputEvent::Kind::wait;
      event.ms = parseInt(args, lineNumber, "milliseconds");
      if (event.ms < 0) malformed(lineNumber, "negative wait");
      events.push_back(event);
    } else if (word == "shot") {
      event.kind = InputEvent::Kind::shot;
      if (args.empty()) malformed(lineNumber, "shot needs a file name");
      event.file = std::string(args);
      events.push_back(event);
    } else if (word == "poll") {
      event.kind = InputEvent::Kind::poll;
      event.number = parseInt<int64_t>(args, lineNumber, "poll number");
      if (event.number < 0) malformed(lineNumber, "negative poll number");
      together = true;
      events.push_back(event);
    } else if (word == "clock" || word == "speed") {
      // The run's settings, as a recording saw them; only before the first event.
      if (!events.empty() && events.back().kind != InputEvent::Kind::clock &&
          events.back().kind != InputEvent::Kind::speed) {
        malformed(lineNumber, std::string(word) + " only before the first event");
      }
      if (word == "clock") {
        event.kind = InputEvent::Kind::clock;
        event.file = std::string(args);
      } else {
        event.kind = InputEvent::Kind::speed;
        event.number = parseInt<int64_t>(args, lineNumber, "speed");
        if (event.number <= 0) malformed(lineNumber, "speed must be positive");
      }
      events.push_back(event);
    } else {
      malformed(lineNumber, "unknown event \"" + std::string(word) + "\"");
    }
  }
  return events;
}

std::vector<InputEvent> readEventsFile(const std::filesystem::path& path) {
  if (path.empty()) throw EventsError("--events needs a file name");
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw EventsError("events file " + path.string() + " is a folder");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EventsError("cannot read events file " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parseEvents(text.str());
}

void checkShotFolders(const std::vector<InputEvent>& events, const std::filesystem::path& base) {
  for (const InputEvent& event : events) {
    if (event.kind != InputEvent::Kind::shot) continue;
    std::filesystem::path file = event.file;
    if (file.is_relative()) file = base / file;
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error)) {
      malformed(event.line, "no folder " +
                                std::filesystem::path(event.file).parent_path().string() +
                                " for shot " + event.file);
    }
  }
}

void EventFeed::atPoll() {
  for (;;) {
    if (next_ >= events_.size()) throw ProgramEnd{2};
    const InputEvent& event = events_[next_];
    switch (event.kind) {
      case InputEvent::Kind::wait:
        if (!waiting_) {
          waiting_ = true;
          waitUntil_ = clockSeconds() + event.ms / 1000.0;
        }
        if (clockSeconds() < waitUntil_) return;
        waiting_ = false;
        ++next_;
        break;
      case InputEvent::Kind::shot: {
        std::filesystem::path file = event.file;
        if (file.is_relative()) file = shotFolder / file;
        saveScreenshot(file);
        recordShot(event.file);
        ++next_;
        if (afterShot) afterShot(event.file, file);
        break;
      }
      case InputEvent::Kind::poll:
        if (pollCount() < event.number) return;
        ++next_;
        // A recording ends with the poll at which its session ended.
        if (next_ >= events_.size()) throw ProgramEnd{2};
        continue;
      case InputEvent::Kind::clock:
      case InputEvent::Kind::speed:
        ++next_;
        continue;
      case InputEvent::Kind::move:
        mouseMoveTo(event.x, event.y);
        break;
      case InputEvent::Kind::down:
        mouseSetButtons(Mouse.buttons | event.button);
        break;
      case InputEvent::Kind::up:
        mouseSetButtons(Mouse.buttons & ~event.button);
        break;
      case InputEvent::Kind::key:
        pushKey(event.key);
        break;
    }
    if (event.kind != InputEvent::Kind::wait && event.kind != InputEvent::Kind::shot) {
      ++next_;
      if (!event.together || next_ >= events_.size()) return;
      continue;
    }
    // After a wait or a shot, the last line dealt with ends the run at the next poll.
    if (next_ >= events_.size()) return;
  }
}

double HeadlessBackend::monotonicSeconds() {
  return clockSeconds();
}

void HeadlessBackend::queueTones(std::span<const Tone> tones) {
  double total = 0;
  for (const Tone& tone : tones) {
    if (tone.seconds > 0) total += tone.seconds;
  }
  soundEnds_ = std::max(soundEnds_, clockSeconds()) + total;
}

double HeadlessBackend::queuedSoundSeconds() {
  return std::max(0.0, soundEnds_ - clockSeconds());
}

}  // namespace zavo
