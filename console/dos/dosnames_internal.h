// What the file channels and the command interpreter need of the name resolution beyond
// console/dos/dosnames.h.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/descriptor.h"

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

// A folder opened from its drive's root down, one component at a time, none of them through a
// link: a link met on the way is read and followed by hand, and only to a place inside a mapped
// drive. What is done next is done relative to the descriptor, so a name swapped for a link
// meanwhile cannot lead it out of the drives.
struct OpenFolder {
  Descriptor fd;
  std::filesystem::path where;  // its host path as it was opened, with no link in it
};
// An entry of an open folder: a file, a folder, a link, or a name that is not there yet; "."
// is the folder itself.
struct HostEntry {
  OpenFolder folder;
  std::string name;
};

// The host names of the folders the first `count` components lead to, below the drive's root
// ("Path not found" when one is missing, "Disk not ready" for an unmapped drive), and the last
// of them opened.
struct WalkedFolders {
  std::vector<std::string> folders;
  OpenFolder open;
};
WalkedFolders openFolders(const DosName& name, size_t count);
std::vector<std::string> walkFolders(const DosName& name, size_t count);
// The folder of those host names below the drive's root, opened again.
OpenFolder openDriveFolder(char drive, const std::vector<std::string>& folders);
std::filesystem::path hostFolder(char drive, const std::vector<std::string>& folders);

// The entry `name` of the folder, with a link there followed by hand to the entry it names, as
// long as the link stays inside the mapped drives ("Path not found" for one that leaves them,
// and for a loop).
HostEntry followLinks(OpenFolder folder, std::string name);
// The entry a DOS name stands for, in its folder opened; a link as the last component is
// followed (as above) or, for what acts on the entry itself (MD), kept. The errors of
// resolveDosName.
enum class LastLink { follow, keep };
HostEntry resolveDosEntry(std::string_view name, LastLink last = LastLink::follow);

// The descriptor of the drive's root when the name is one plain component there (the drive's
// current folder is its root, or the name starts at it), else -1: a name opened as typed in it,
// without following a link, is the entry the resolving would find, for one call. Owned by the
// drive.
int typedNameRoot(const DosName& name);

// The entry of the open folder whose name equals `name` without regard to case; the exact
// spelling wins when there are several. `link` says whether the entry is a symbolic link.
struct FoundEntry {
  std::string name;
  bool link = false;
};
std::optional<FoundEntry> findEntry(int folder, const std::string& name);
// The entry of the open folder that `name` spells exactly, or none.
std::optional<FoundEntry> exactEntry(int folder, const std::string& name);

// Every name in the open folder but "." and "..", in the host's order.
std::vector<std::string> folderNames(int folder);

// CD: the drive's current folder becomes the named one (for C: the process's as well).
void changeDosFolder(std::string_view name);
// "A:\" or "C:\DOCS": a drive's current folder in DOS form.
std::string dosFolderText(char drive);

}  // namespace zavo
