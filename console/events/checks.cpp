// The checks a run makes of its events file before it starts, and the speed text they share
// with the command line.
#include <string>

#include "console/clock.h"
#include "console/events/events.h"
#include "console/pacing.h"

namespace zavo {

void checkShotFolder(const InputEvent& event, const std::filesystem::path& base) {
  if (event.kind != InputEvent::Kind::shot) return;
  std::filesystem::path file = event.file;
  if (file.is_relative()) file = base / file;
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    malformedLine(event.line, "shot " + event.file + " is a folder");
  }
  const std::filesystem::path folder = file.parent_path();
  if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error)) {
    malformedLine(event.line,
                  "no folder " + std::filesystem::path(event.file).parent_path().string() +
                      " for shot " + event.file + (error ? " (" + error.message() + ")" : ""));
  }
}

void checkShotFolders(const std::vector<InputEvent>& events, const std::filesystem::path& base) {
  for (const InputEvent& event : events) checkShotFolder(event, base);
}

void checkEvents(EventsReader reader, const std::filesystem::path& base, std::string& speed,
                 std::string& clock) {
  std::deque<InputEvent> events;
  while (reader.readLine(events)) {
    for (const InputEvent& event : events) {
      checkShotFolder(event, base);
      takeRecordedSetting(event, speed, clock);
    }
    events.clear();
  }
}

std::optional<int64_t> speedOfText(const std::string& text) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != text.size() || value <= 0 || value > kMaxSpeed) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string speedProblem(const std::string& text) {
  return "--speed wants a number from 1 to " + std::to_string(kMaxSpeed) + ", or max, not \"" +
         text + "\"";
}

void takeRecordedSetting(const InputEvent& event, std::string& speed, std::string& clock) {
  if (event.kind == InputEvent::Kind::speed && speed.empty()) {
    if (event.speed > kMaxSpeed)
      malformedLine(event.line, speedProblem(std::to_string(event.speed)));
    speed = event.speed == kUnlimitedSpeed ? "max" : std::to_string(event.speed);
  }
  if (event.kind == InputEvent::Kind::clock && clock.empty()) {
    if (!civilSecondsOfText(event.clock)) {
      malformedLine(event.line, "clock wants YYYY-MM-DD HH:MM:SS, not \"" + event.clock + "\"");
    }
    clock = event.clock;
  }
}

void takeRecordedSettings(const std::vector<InputEvent>& events, std::string& speed,
                          std::string& clock) {
  for (const InputEvent& event : events) takeRecordedSetting(event, speed, clock);
}

}  // namespace zavo
