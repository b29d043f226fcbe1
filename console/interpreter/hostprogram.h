// Host programs started by the command interpreter: found as a shell finds them, started
// directly with their arguments (never through a host shell), their output shown on the
// console as it comes.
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

enum class ProgramInput {
  none,        // standard input is empty
  typedLines,  // lines typed on the console go to the program until it ends
};

// Starts the program with these arguments (arguments[0] is its own name), shows what it writes
// to standard output and standard error, and waits for it to end. Returns 0, or the host's
// error number when it could not be started.
int runHostProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   ProgramInput input);

// Host text on the console: LF or CR LF ends a line, a tab moves on to the next multiple of 8
// columns.
void showHostText(std::string_view bytes);

}  // namespace zavo
