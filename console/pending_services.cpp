// Pending: files, names, numbers, the interpreter, clock, random numbers and sound. Delete
// each definition as it is written for real.
#include "console/dosnames.h"
#include "console/error.h"
#include "console/files.h"
#include "console/interpreter.h"
#include "console/numbers.h"
#include "console/services.h"

namespace zavo {
void runCommand(std::string_view) {}
void runInteractiveShell() {}
std::string timeText() { return "00:00:00"; }
std::string dateText() { return "01-01-2000"; }
float secondsSinceMidnight() { return 0; }
float random() { return 0; }
void seedRandom(double) {}
void resetRandom() {}
void playMusic(std::string_view) {}
void beep() {}
void resetMusic() {}
void startWavRecording(const std::string&) {}
void finishWavRecording() {}
void endProgram() { throw ProgramEnd{0}; }
}  // namespace zavo
