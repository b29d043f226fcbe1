// Pending: start-up, the main loop and the error recovery.
#include "shell/program.h"

#include "console/error.h"

namespace zavo {
std::string StatusText;
MouseStateRecord MouseState;
ShellSettings Settings;
void startProgram() { throw ProgramEnd{0}; }
void mainLoop() { throw ProgramEnd{0}; }
void resetProgramState() {}
}  // namespace zavo
