// Start-up, the main loop and the error recovery.
#pragma once

namespace zavo {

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

// Every record of the program back to its state before start-up (the machine's, the desktop's
// and the top's, each a part of the one reset of console/machine.h), so that tests can run many
// programs in one process.
void resetProgramState();

}  // namespace zavo
