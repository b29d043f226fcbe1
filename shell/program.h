// Start-up, the main loop and the error recovery; the program-wide state they own.
#pragma once

#include <cstdint>
#include <string>

namespace zavo {

// The one-line status message shown in the Status window.
extern std::string StatusText;

struct MouseStateRecord {
  int16_t x, y;  // as last polled
  int16_t previousX, previousY;
  int16_t lastButtons;
};
extern MouseStateRecord MouseState;

struct ShellSettings {
  std::string contact = "zavo-users@example.org";  // shown on the error screen and welcome window
};
extern ShellSettings Settings;

// The procedures the main loop hands pointer events to: the window handling and the click
// dispatcher. Tests may put recorders in their place.
struct PointerHandlers {
  void (*windows)(int16_t& action, int16_t& x, int16_t& y);
  void (*click)(int16_t x, int16_t y);
};
extern PointerHandlers MainLoopHandlers;

// The end of start-up, after the splash picture: the font captured, the palette back to its
// start values, and the welcome and Status windows made (index 0 and 1).
void createDesktop();

// Runs the program from start-up to its end and gives the exit status: 0 when it ended itself,
// 1 after the fatal error report, 2 when a headless run's events ran out.
int runZavo();

// Runs the program from start-up; returns only by throwing ProgramEnd (endProgram, the fatal
// report, or a headless run whose events ran out).
[[noreturn]] void startProgram();
[[noreturn]] void mainLoop();

// Every table and record of the system back to its state before start-up, so that tests can
// run many programs in one process.
void resetProgramState();

}  // namespace zavo
