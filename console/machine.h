// The machine switched off and on: every part of the machine's state back to its state at
// power-on, so that tests can run many programs in one process.
//
// A group includes only the groups below it, so a record that held every group's by value would
// have to stand above them all while the groups refer to it. Each group's record is a
// MachinePart<T> instead (machine_part.h), which links itself into one list when the program
// starts; the reset walks the list, the console's parts and those of the groups above it (the
// pictures' decoder, the desktop, the shell) alike, so that no record is left out of a list kept
// by hand.
#pragma once

namespace zavo {

void resetMachine();

}  // namespace zavo
