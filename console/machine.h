// The machine switched off and on: every part of the machine's state (machine_part.h) back to
// its state at power-on, so that tests can run many programs in one process. The parts are found
// through the list they link themselves into, the console's and those of the groups above it
// (the pictures' decoder, the desktop, the shell) alike, so that no record is left out of a list
// kept by hand.
#pragma once

namespace zavo {

void resetMachine();

}  // namespace zavo
