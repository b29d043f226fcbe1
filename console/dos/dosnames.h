// DOS names on the host: "\" and "/" separate folders, case does not matter, drive letters map
// to host folders ("C:" is the working folder unless mapped; an unmapped drive is "Disk not
// ready").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zavo {

void mapDrive(char letter, const std::filesystem::path& folder);
void resetDrives();

// The host path a DOS name stands for. Each existing component is matched without regard to
// case; a last component that does not exist keeps the case it was given. Errors: "Bad file
// name" (empty, or characters DOS refuses), "Path not found" (a folder on the way is missing),
// "File not found" (a name ending in a separator that is no folder), "Disk not ready" (an
// unmapped drive). A name without a drive letter is on the current drive.
//
// A link on the way is followed only when it leads to a place inside the folder of a mapped
// drive; anywhere else it is "Path not found". The folders are opened one by one from the
// drive's root, so that a link put in the place of one meanwhile is never followed out.
std::filesystem::path resolveDosName(std::string_view name);

// DOS wildcard matching of one name against a pattern, without regard to case: the base name
// and the extension apart, "?" one character (or none at the end of a part), "*" the rest of
// its part, so whatever follows a "*" in a part is ignored ("A*B.TXT" is "A*.TXT"). "*.*"
// matches every name but the host's hidden ones (a leading dot), which only a pattern that
// spells the dot out matches.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// A name's base and extension: the extension follows the last dot; a leading dot starts none.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name);

// The drive that a name without a drive letter is on: C: unless the interpreter switched it.
char currentDrive();
// "Disk not ready" for a drive that is not mapped.
void setCurrentDrive(char letter);

// The current folder of the current drive in DOS form, for example "C:\" or "C:\DOCS".
std::string currentDosFolder();

}  // namespace zavo
