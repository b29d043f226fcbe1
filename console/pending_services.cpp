// Pending: files, names, numbers, the interpreter, clock, random numbers and sound. Delete
// each definition as it is written for real.
#include "console/dosnames.h"
#include "console/error.h"
#include "console/files.h"
#include "console/interpreter.h"
#include "console/numbers.h"
#include "console/services.h"

namespace zavo {
void openFile(std::string_view, FileMode, int) {}
void closeFile(int) {}
void closeAllFiles() {}
float readNumber(int) { return 0; }
std::string readLine(int) { return {}; }
bool atEnd(int) { return true; }
std::string readBytes(int, int) { return {}; }
void readBytesInto(int, uint8_t*, int) {}
int readWord(int) { return 0; }
void writeNumber(int, float) {}
void writeLine(int, std::string_view) {}
void deleteFiles(std::string_view) {}
void mapDrive(char, const std::filesystem::path&) {}
void resetDrives() {}
std::filesystem::path resolveDosName(std::string_view name) { return std::string(name); }
bool matchesWildcard(std::string_view, std::string_view) { return false; }
std::string currentDosFolder() { return "C:\\"; }
std::string numberText(float) { return {}; }
float parseNumberField(std::string_view) { return 0; }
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
