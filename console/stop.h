// The end of a session asked for from outside: SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2 or any other signal whose default would end the process (a closed terminal, a service
// manager, Ctrl+C or Ctrl+\ where zavo was started). The handler only notes the signal; the
// program's polls, its sleeps and the host program's loop see the note and end the program as
// its own end does, so that every file it writes is closed complete and no host program is left
// running.
#pragma once

#include "console/exitstatus.h"

namespace zavo {

// Installs the handlers, for the signals not ignored already; SIGPIPE and SIGXFSZ are caught so
// that the write that meets them fails instead. Before the window opens, so that its library
// leaves them alone.
void catchStopSignals();
// The signal that asked for the end, or 0.
int stopSignal();
// Notes a stop as the handler does: a test's way of sending one.
void requestStop(int signal);
// Forgets a stop (a machine switched on again).
void resetStop();

// Ends the program when a stop was asked for: every channel closed (as endProgram), then out
// through ProgramEnd with kSignalStatusBase + the signal's number. It lives with endProgram
// in dos/, which owns the channels.
void endIfStopRequested();

}  // namespace zavo
