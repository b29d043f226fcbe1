// Whole-file replacement that a crash, a full disk or a failed write cannot tear.
#pragma once

#include <string_view>

#include "console/dos/dosnames.h"

namespace zavo {

// Makes `bytes` the whole content of the file `name` (a DOS name), so that a reader finds the
// old content or the new, never an empty or partial file, even when the program is killed at
// any moment or the disk fills up. A file that already holds exactly these bytes is left alone.
// A symbolic link is written through: the file it points to is replaced and the link stays (a
// link that leads out of the mapped drives is "Path not found").
// Nothing but a fresh, exclusively created file of its own is ever written or removed beside
// the target. In a folder that refuses that file, a target the user may write is written in
// place (emptied, written, synced), as a plain write would be. Errors: the name errors of
// resolveDosName, "Permission denied" where a plain write would be refused, "Path/File access
// error" for a folder or a device, "Disk full", and "Device I/O error" for anything else the host
// refuses.
void replaceFileContent(std::string_view name, std::string_view bytes);

}  // namespace zavo
