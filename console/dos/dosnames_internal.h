// What the file channels and the command interpreter need of the name resolution beyond
// console/dos/dosnames.h.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// A DOS name taken apart: its drive (the current one when none is given), whether it starts
// at the drive's root, and its components as typed. "Bad file name" for refused characters;
// the wildcards are allowed in the last component only when `wildcards`.
struct DosName {
  char drive = 'C';
  bool absolute = false;
  bool trailingSeparator = false;
  std::vector<std::string> parts;
};
DosName splitDosName(std::string_view name, bool wildcards);
// Whether a folder of the name (a component before the last) holds a character that no DOS
// name can hold, wildcards included: what DOS calls an invalid path rather than a bad name.
bool refusedInFolder(std::string_view name);

// The host names of the folders the first `count` components lead to, below the drive's root
// ("Path not found" when one is missing, "Disk not ready" for an unmapped drive).
std::vector<std::string> walkFolders(const DosName& name, size_t count);
std::filesystem::path hostFolder(char drive, const std::vector<std::string>& folders);
// The host name of the entry `name` of that folder, as one string (for opening it).
std::string hostFileName(char drive, const std::vector<std::string>& folders,
                         const std::string& name);

// The entry of `folder` whose name equals `name` without regard to case; the exact spelling
// wins when there are several.
std::optional<std::string> findEntry(const std::filesystem::path& folder, const std::string& name);

// CD: the drive's current folder becomes the named one (for C: the process's as well).
void changeDosFolder(std::string_view name);
// "A:\" or "C:\DOCS": a drive's current folder in DOS form.
std::string dosFolderText(char drive);

}  // namespace zavo
