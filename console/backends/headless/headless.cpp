#include "console/backends/headless/headless.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "console/display/screenshot.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"

namespace zavo {

namespace {

// The named keys of the events file, as PC key texts.
const std::map<std::string, std::string, std::less<>>& namedKeys() {
  static const std::map<std::string, std::string, std::less<>> keys = [] {
    std::map<std::string, std::string, std::less<>> k{
        {"enter", "\r"},
        {"esc", "\x1b"},
        {"backspace", "\b"},
        {"tab", "\t"},
        {"space", " "},
        {"up", extendedKey(72)},
        {"down", extendedKey(80)},
        {"left", extendedKey(75)},
        {"right", extendedKey(77)},
        {"home", extendedKey(71)},
        {"end", extendedKey(79)},
        {"pgup", extendedKey(73)},
        {"pgdn", extendedKey(81)},
        {"ins", extendedKey(82)},
        {"del", extendedKey(83)},
        {"f11", extendedKey(133)},
        {"f12", extendedKey(134)},
    };
    for (int f = 1; f <= 10; ++f) k["f" + std::to_string(f)] = extendedKey(58 + f);
    return k;
  }();
  return keys;
}

[[noreturn]] void malformed(int line, const std::string& what) {
  throw EventsError("events line " + std::to_string(line) + ": " + what);
}

int parseInt(std::string_view text, int line, const char* what) {
  int value = 0;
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
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

    auto [word, args] = splitWord(line);
    InputEvent event{};
    event.line = lineNumber;
    if (word == "move" || word == "click") {
      event.kind = InputEvent::Kind::move;
      parsePoint(args, lineNumber, event);
      events.push_back(event);
      if (word == "click") {
        InputEvent press{InputEvent::Kind::down};
        press.button = 1;
        press.line = lineNumber;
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
      if (args.size() == 1 && static_cast<unsigned char>(args[0]) > 32) {
        event.key = std::string(args);
      } else if (auto named = namedKeys().find(args); named != namedKeys().end()) {
        event.key = named->second;
      } else {
        malformed(lineNumber, "unknown key \"" + std::string(args) + "\"");
      }
      events.push_back(event);
    } else if (word == "type") {
      for (char c : args) {
        InputEvent key{InputEvent::Kind::key};
        key.key = std::string(1, c);
        key.line = lineNumber;
        events.push_back(key);
      }
    } else if (word == "wait") {
      event.kind = InputEvent::Kind::wait;
      event.ms = parseInt(args, lineNumber, "milliseconds");
      if (event.ms < 0) malformed(lineNumber, "negative wait");
      events.push_back(event);
    } else if (word == "shot") {
      event.kind = InputEvent::Kind::shot;
      if (args.empty()) malformed(lineNumber, "shot needs a file name");
      event.file = std::string(args);
      events.push_back(event);
    } else {
      malformed(lineNumber, "unknown event \"" + std::string(word) + "\"");
    }
  }
  return events;
}

std::vector<InputEvent> readEventsFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EventsError("cannot read events file " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parseEvents(text.str());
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
        ++next_;
        break;
      }
      case InputEvent::Kind::move:
        mouseMoveTo(event.x, event.y);
        ++next_;
        return;
      case InputEvent::Kind::down:
        mouseSetButtons(Mouse.buttons | event.button);
        ++next_;
        return;
      case InputEvent::Kind::up:
        mouseSetButtons(Mouse.buttons & ~event.button);
        ++next_;
        return;
      case InputEvent::Kind::key:
        pushKey(event.key);
        ++next_;
        return;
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
