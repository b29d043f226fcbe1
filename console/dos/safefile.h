// Whole-file replacement that a crash cannot tear.
#pragma once

#include <string_view>

namespace zavo {

// Puts the file `replacement` in the place of `target` in one step (both DOS names, in the
// same folder), so that a reader finds the old content or the new, never an empty or partial
// file, even when the program is killed at any moment. Errors: the name errors of
// resolveDosName, "File not found" when `replacement` is missing, "Permission denied",
// "Disk full", and "Device I/O error" for anything else the host refuses.
void replaceFile(std::string_view replacement, std::string_view target);

}  // namespace zavo
