// Host programs started by the command interpreter: found as a shell finds them, started
// directly with their arguments (never through a host shell), on the console's terminal
// (console/terminal): a pseudo-terminal of the text grid's size, its output drawn as it comes,
// the keys typed sent as a terminal sends them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// A name with a folder in it ("\", "/" or a drive) is a DOS name; a bare name is looked up in
// the folders of PATH, as typed and then in lower case (DOS users type upper case). None is
// found where the backend runs no host programs.
std::optional<std::filesystem::path> findHostProgram(std::string_view name);

// The program COMSPEC names: a host path when it starts with "/", else as findHostProgram.
std::optional<std::filesystem::path> findCommandInterpreter(std::string_view comspec);

// Starts the program with these arguments (arguments[0] is its own name) on the terminal and
// waits for it to end, keeping input, the picture and the clock going meanwhile: Ctrl+C reaches
// it through the terminal's line discipline, Ctrl+Break interrupts it and kills it after a
// short grace, the end of the whole program (the window closed, the events run out) kills it.
// Returns 0, or the host's error number when it could not be started.
int runHostProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The most input (keys, the terminal's answers) that waited at once for the last program that
// ended, which the bound keeps at 64 KB however little the program reads.
size_t largestWaitingInputOfLastProgram();

// Host text on the console: LF or CR LF ends a line, a tab moves on to the next multiple of 8
// columns.
void showHostText(std::string_view bytes);

}  // namespace zavo
