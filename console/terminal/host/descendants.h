// What host programs leave behind: the processes they started that still run when they end (a
// job sent to the background under nohup or setsid, or with a trap that ignores the terminal's
// hang-up). zavo is their subreaper, so each becomes zavo's child when whatever started it ends,
// and zavo ends them all: none outlives the program that started it, nor zavo.
#pragma once

#include <sys/types.h>

#include <vector>

namespace zavo {

// From now on an orphan below zavo becomes zavo's child rather than the system's.
void adoptOrphans();
// zavo's children now: those that are there before a host program starts are not its doing.
// Empty at once when zavo has none.
std::vector<pid_t> childrenNow();
// Ends every process below zavo except `keep` and what is below them: a TERM (and a CONT, for
// one that is stopped), then after `graceSeconds` each one still there is stopped as it is found
// (so that it can start no other) until none runs, and all of them are killed; reaps those that
// are zavo's children, and returns once none is left (or, for one the system cannot end, after a
// while longer). At once when zavo has no children.
void endDescendants(const std::vector<pid_t>& keep, double graceSeconds);

}  // namespace zavo
