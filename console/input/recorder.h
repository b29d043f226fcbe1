// --record: the session's input written as an events file that replays it exactly. Each input
// is noted at the poll at which it reached the program (`poll N`, counted from the start), so a
// headless replay gives it at the same point of the program and draws the same screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zavo {

// Starts the file with the run's clock start and speed; false when it cannot be written.
bool startRecording(const std::string& path, const std::string& clockText, int64_t speed);
bool recordingInput();
// What the mouse driver and the keyboard buffer were given (they call these themselves, the
// driver only for moves that changed its position).
void recordPointer(int x, int y);
void recordButtons(int before, int after);
void recordKey(std::string_view keyText);
// A screenshot saved by the user (F12): the replay saves one under the same name.
void recordShot(const std::string& name);
// Ends the file with the poll the session ended at. False when it was not written whole.
bool finishRecording();

}  // namespace zavo
