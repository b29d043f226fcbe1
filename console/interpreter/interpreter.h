// The command interpreter. When COMSPEC names a program, it runs with "/C" and the line;
// otherwise the built-in interpreter runs the line: DEL/ERASE, MD/MKDIR, RD/RMDIR, REN/RENAME,
// DIR, TYPE, CD, COPY, CLS, ECHO, VER, EXIT, a drive alone ("A:") to make it the current drive
// until the interpreter ends, and any other line as a host program. A typed name never passes
// through a host shell.
#pragma once

#include <string_view>

namespace zavo {

// Runs one command line and waits for it; an empty line runs the interactive shell.
void runCommand(std::string_view commandLine);
// A prompt (the working folder in DOS form, then ">") that runs lines until EXIT.
void runInteractiveShell();

}  // namespace zavo
