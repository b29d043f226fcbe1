// DOS names on the host: "\" and "/" separate folders, case does not matter, drive letters map
// to host folders ("C:" is the working folder unless mapped; an unmapped drive is "Disk not
// ready").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zavo {

void mapDrive(char letter, const std::filesystem::path& folder);
void resetDrives();

// The host path a DOS name stands for. Each existing component is matched without regard to
// case; a last component that does not exist keeps the case it was given. Errors: "Bad file
// name" (empty, or characters DOS refuses), "Path not found" (a folder on the way is missing),
// "Disk not ready" (an unmapped drive).
std::filesystem::path resolveDosName(std::string_view name);

// DOS wildcard matching of one name against a pattern, without regard to case
// ("*.*" matches every name, "*.bak" matches "OLD.BAK").
bool matchesWildcard(std::string_view pattern, std::string_view name);

// The working folder in DOS form, for example "C:\" or "C:\DOCS".
std::string currentDosFolder();

}  // namespace zavo
