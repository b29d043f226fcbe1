// --record: the session's input written as an events file that replays it exactly. Each input
// is noted at the poll at which it reached the program (`poll N`, counted from the start), so a
// headless replay gives it at the same point of the program and draws the same screens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/opened.h"

namespace zavo {

// Starts the file with the run's clock start and speed (kUnlimitedSpeed for --speed max), and from
// then on writes what the mouse driver and the keyboard buffer are given, each line on the disk at
// once; false, with the reason, when the file cannot be opened.
Opened startRecording(const std::string& path, const std::string& clockText, int64_t speed);
// A screenshot saved by the user (F12) or by a shot line: the replay saves one under the same
// name.
void recordShot(const std::string& name);
// Ends the file with the poll the session ended at and, given the status it ended with, an
// `end` line that ends the replay with it: at the same poll when the end came from a poll, at
// the next one (which the replayed program does not reach) when it ended itself. False when
// the file was not written whole.
bool finishRecording(std::optional<int> status = std::nullopt);

}  // namespace zavo
