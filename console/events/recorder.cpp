#include "console/events/recorder.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "console/events/events.h"
#include "console/hook.h"
#include "console/input/keynames.h"
#include "console/input/mouse.h"
#include "console/input/watch.h"
#include "console/machine_part.h"
#include "console/pacing.h"

namespace zavo {

namespace {

struct Recording {
  std::FILE* file = nullptr;
  bool failed = false;
  int64_t lastPoll = 0;
  HookScope<InputWatch> watching;  // the recorder hears the input while the file is open

  bool operator==(const Recording&) const = default;
};

// A recording under way is finished as at a signal's end: its replay ends where it does.
void resetRecording() {
  finishRecording();
}

MachinePart<Recording> RecPart{"recording", MachineLayer::events, resetRecording};
Recording& Rec = RecPart.value;

// Each line reaches the file at once, so that a session that is killed, or whose host goes
// down, leaves a recording that replays up to its last input.
void writeLine(const std::string& line) {
  if (!Rec.file) return;
  if (std::fwrite(line.data(), 1, line.size(), Rec.file) != line.size() ||
      std::fputc('\n', Rec.file) == EOF || std::fflush(Rec.file) != 0) {
    Rec.failed = true;
  }
}

// Each input goes after the poll it arrived at; inputs of one poll share its line.
void notePoll() {
  const int64_t now = pollCount();
  if (now == Rec.lastPoll) return;
  Rec.lastPoll = now;
  writeLine("poll " + std::to_string(now));
}

void recordPointer(int x, int y) {
  notePoll();
  writeLine("move " + std::to_string(x) + " " + std::to_string(y));
}

void recordButtons(int before, int after) {
  static constexpr std::pair<int, const char*> buttons[] = {{1, "left"}, {2, "right"}};
  for (const auto& [bit, name] : buttons) {
    if ((before & bit) == (after & bit)) continue;
    notePoll();
    writeLine(std::string(after & bit ? "down " : "up ") + (Mouse.shift ? "shift+" : "") + name);
  }
}

void recordWheel(int steps) {
  notePoll();
  writeLine(std::string(Mouse.shift ? "wheel shift " : "wheel ") + std::to_string(steps));
}

void recordKey(std::string_view keyText) {
  notePoll();
  const std::string name = keyNameOfText(keyText);
  if (name.empty()) {
    // A key that has no name in an events file is lost to the replay: say where.
    writeLine("# a key without a name here");
    return;
  }
  writeLine("key " + name);
}

void recordPaste(std::string_view text) {
  notePoll();
  writeLine("paste " + pasteLineOfText(text));
}

}  // namespace

Opened startRecording(const std::string& path, const std::string& clockText, int64_t speed) {
  finishRecording();
  Rec = Recording{};
  Rec.file = std::fopen(path.c_str(), "wb");
  if (!Rec.file) return {errno};
  Rec.watching = HookScope<InputWatch>(
      Watch, InputWatch{recordKey, recordPointer, recordButtons, recordPaste, recordWheel});
  writeLine("# a recorded session; replay it with: zavo --headless --events FILE");
  writeLine("clock " + clockText);
  writeLine(speed == kUnlimitedSpeed ? std::string("speed max") : "speed " + std::to_string(speed));
  // A write that fails (a full disk) is the end's to report, as for a line written later.
  return {};
}

void recordShot(const std::string& name) {
  if (!Rec.file) return;
  notePoll();
  writeLine("shot " + name);
}

bool finishRecording(std::optional<int> status) {
  if (!Rec.file) return true;
  Rec.watching.release();
  const int64_t last = status && !endedInPoll() ? pollCount() + 1 : pollCount();
  writeLine("poll " + std::to_string(last));
  if (status) writeLine("end " + std::to_string(*status));
  bool fine = std::fflush(Rec.file) == 0 && !Rec.failed;
  fine = std::fclose(Rec.file) == 0 && fine;
  Rec = Recording{};
  return fine;
}

}  // namespace zavo
