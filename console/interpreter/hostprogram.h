// Host programs started by the command interpreter: found as a shell finds them, then started
// directly with their arguments (never through a host shell) on the console's terminal
// (console/terminal/session.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zavo {

// A name with a folder in it ("\", "/" or a drive) is a DOS name; a bare name is looked up in
// the folders of PATH, as typed and then in lower case (DOS users type upper case). None is
// found where the backend runs no host programs.
std::optional<std::filesystem::path> findHostProgram(std::string_view name);

// The program COMSPEC names: a host path when it starts with "/", else as findHostProgram.
std::optional<std::filesystem::path> findCommandInterpreter(std::string_view comspec);

// Host text on the console: LF or CR LF ends a line, a tab moves on to the next multiple of 8
// columns.
void showHostText(std::string_view bytes);

}  // namespace zavo
