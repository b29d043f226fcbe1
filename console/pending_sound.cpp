// Pending: clock, random numbers, sound and the program's end. Delete each definition as it is
// written for real.
#include "console/error.h"
#include "console/services.h"

namespace zavo {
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
