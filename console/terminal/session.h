// A host program on the console's terminal: a pseudo-terminal of the text grid's size, the
// program's output drawn as it comes, the keys typed sent as a terminal sends them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zavo {

// Whether this build starts host programs at all: the page's does not, and links the
// implementation that says so (terminal/none) in place of the pseudo-terminal's (terminal/host).
bool hostProgramsAvailable();

// Starts the program with these arguments (arguments[0] is its own name) on the terminal and
// waits for it to end, keeping input, the picture and the clock going meanwhile: Ctrl+C reaches
// it through the terminal's line discipline, Ctrl+Break interrupts it and kills it after a
// short grace, the end of the whole program (the window closed, the events run out, a stop
// signal) ends it. Whatever it started and left running (a background job that ignores the
// hang-up, one in a session of its own) is ended with it: a TERM, then a KILL after that grace.
// Returns 0, or the host's error number when it could not be started.
int runHostProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The most input (keys, the terminal's answers) that waited at once for the last program that
// ended, which the bound keeps at 64 KB however little the program reads.
size_t largestWaitingInputOfLastProgram();

}  // namespace zavo
