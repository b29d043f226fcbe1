// Pending: the command interpreter. Delete as it is written for real.
#include "console/interpreter.h"

namespace zavo {
void runCommand(std::string_view) {}
void runInteractiveShell() {}
}  // namespace zavo
