// DOS names on the host. A drive is a host folder (its root); C: is the working folder unless
// it is mapped. Each drive keeps its own current folder as components below its root, so that
// ".." never climbs out of a drive, as on DOS. The current folder of C: is also the process's
// working directory, which host programs inherit.
#include "console/dos/dosnames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "console/ascii.h"
#include "console/dos/dosnames_internal.h"
#include "console/error.h"
#include "console/machine_part.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

struct Drive {
  fs::path root;                     // empty: not mapped
  std::vector<std::string> current;  // host names of the folders below root
  // The root opened when the drive is first used, and its path with no link in it: every name
  // is resolved from this descriptor down, and a link's target is placed against both spellings.
  Descriptor fd;
  fs::path canonical;

  bool operator==(const Drive&) const = default;
};

// The drives as mapped; made when a name is first resolved.
struct DriveTable {
  std::array<Drive, 26> drives;
  bool ready = false;
  char current = 'C';

  bool operator==(const DriveTable&) const = default;
};

MachinePart<DriveTable> DrivesPart{"drives", MachineLayer::dos};
std::array<Drive, 26>& Drives = DrivesPart.value.drives;
bool& DrivesReady = DrivesPart.value.ready;
char& CurrentDrive = DrivesPart.value.current;

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

// Characters no DOS name can hold; the wildcards are allowed only where a pattern is asked for.
bool refusedCharacter(unsigned char c, bool wildcards) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '|':
    case '+':
    case ',':
    case ';':
    case '=':
    case '[':
    case ']':
    case ':':
      return true;
    case '*':
    case '?':
      return !wildcards;
    default:
      return false;
  }
}

void ensureDrives() {
  if (DrivesReady) return;
  DrivesReady = true;
  Drives = {};
  CurrentDrive = 'C';
  std::error_code error;
  Drives['C' - 'A'].root = fs::current_path(error);
}

Drive& driveFor(char letter) {
  ensureDrives();
  const char up = asciiUpper(letter);
  if (up < 'A' || up > 'Z') raiseError(kBadFileName);
  Drive& drive = Drives[size_t(up - 'A')];
  if (drive.root.empty()) raiseError(kDiskNotReady);
  return drive;
}

// The root's descriptor, opened at the drive's first use. A root that cannot be read (only
// passed through) still serves the names spelled exactly.
const Descriptor& rootOf(Drive& drive) {
  if (!drive.fd.open()) {
    int fd = ::open(drive.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
      fd = ::open(drive.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseError(kPathNotFound);
    drive.fd = Descriptor(fd);
    std::error_code error;
    drive.canonical = fs::canonical(drive.root, error);
    if (error) drive.canonical = drive.root.lexically_normal();
  }
  return drive.fd;
}

}  // namespace

std::optional<FoundEntry> exactEntry(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FoundEntry{name, S_ISLNK(info.st_mode)};
}

namespace {

// Calls `each` with every name the open folder holds, read with getdents64 on a descriptor of
// its own, which costs half the calls of a directory iterator.
template <typename Each>
void eachName(int folder, Each each) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buffer[32768];
  for (;;) {
    ssize_t got = ::getdents64(fd, reinterpret_cast<dirent64*>(buffer), sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      std::string_view entryName(entry->d_name);
      if (entryName != "." && entryName != "..") each(entryName);
    }
  }
  ::close(fd);
}

}  // namespace

std::vector<std::string> folderNames(int folder) {
  std::vector<std::string> names;
  eachName(folder, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

// The exact spelling is looked up first, which costs one stat; only a name that is not there as
// typed needs the folder read: the desktop redraw looks up a missing name ("zavo.$$$") twice a
// redraw.
std::optional<FoundEntry> findEntry(int folder, const std::string& name) {
  if (auto exact = exactEntry(folder, name)) return exact;
  std::optional<std::string> found;
  eachName(folder, [&](std::string_view entryName) {
    if (sameName(entryName, name) && (!found || entryName < *found)) found = entryName;
  });
  if (!found) return std::nullopt;
  return exactEntry(folder, *found);
}

namespace {

// As many links as the host follows in one name before it gives up (ELOOP).
constexpr int kLinkHops = 40;

bool insideFolder(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// One step of a walk: the folder reached, and the links followed so far.
struct Walk {
  OpenFolder at;
  int hops = 0;
};

// Opens the folders of `names` one by one below an open folder, following no link: the names
// of a path found with no link in it.
OpenFolder openPlainly(OpenFolder at, const fs::path& names) {
  for (const fs::path& part : names) {
    if (part.empty() || part == ".") continue;
    const int fd =
        ::openat(at.fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) raiseError(kPathNotFound);
    at = {Descriptor(fd), at.where / part};
  }
  return at;
}

OpenFolder openRoot(Drive& drive) {
  const int fd = ::fcntl(rootOf(drive).get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) raiseError(kOutOfMemory);
  return {Descriptor(fd), drive.canonical};
}

// The drive whose root holds the host path (spelled as given or with no link in it; the
// deepest root when several do), and the path below it. "Path not found" when none does.
std::pair<Drive*, fs::path> driveHolding(const fs::path& path) {
  Drive* best = nullptr;
  fs::path below;
  size_t bestDepth = 0;
  for (Drive& drive : Drives) {
    if (drive.root.empty()) continue;
    try {
      rootOf(drive);
    } catch (const RuntimeError&) {
      continue;
    }
    for (const fs::path& root : {drive.canonical, drive.root.lexically_normal()}) {
      if (!insideFolder(path, root)) continue;
      const auto depth = size_t(std::distance(root.begin(), root.end()));
      if (!best || depth > bestDepth) {
        best = &drive;
        bestDepth = depth;
        below = path.lexically_relative(root);
      }
    }
  }
  if (!best) raiseError(kPathNotFound);
  return {best, below};
}

// The folder at a host path with no link in it, opened from the root of the drive that holds it.
OpenFolder openHeld(const fs::path& path) {
  auto [drive, below] = driveHolding(path);
  return openPlainly(openRoot(*drive), below);
}

void followTarget(Walk& walk, const std::string& target, bool last, std::string* lastName);

// Goes into the entry `name` of the folder reached: a folder is opened; a link is read and its
// target walked in its turn; ".." climbs to the folder above, which must be in a drive too.
void enter(Walk& walk, const std::string& name) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    walk.at = openHeld(walk.at.where.parent_path());
    return;
  }
  int fd =
      ::openat(walk.at.fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder that may be passed through but not read.
  if (fd < 0 && errno == EACCES)
    fd = ::openat(walk.at.fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    walk.at = {Descriptor(fd), walk.at.where / name};
    return;
  }
  if (errno != ELOOP && errno != ENOTDIR) raiseError(kPathNotFound);
  char target[4096];
  const ssize_t length = ::readlinkat(walk.at.fd.get(), name.c_str(), target, sizeof target);
  if (length <= 0 || size_t(length) >= sizeof target || ++walk.hops > kLinkHops)
    raiseError(kPathNotFound);
  followTarget(walk, std::string(target, size_t(length)), false, nullptr);
}

// Walks a link's target from the folder that holds the link: every component when it names a
// folder, or all but the last, which goes to `lastName`. An absolute target starts at the root
// of the drive that holds it, as spelled.
void followTarget(Walk& walk, const std::string& target, bool last, std::string* lastName) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= target.size();) {
    size_t stop = target.find('/', start);
    if (stop == std::string::npos) stop = target.size();
    parts.emplace_back(target.substr(start, stop - start));
    start = stop + 1;
  }
  if (!target.empty() && target.front() == '/') {
    // The longest run of leading components that is a drive's root, as spelled.
    fs::path spelled = "/";
    size_t used = 1;
    std::optional<OpenFolder> anchor;
    for (size_t i = 1;; ++i) {
      try {
        auto [drive, below] = driveHolding(spelled);
        if (below == ".") {
          anchor = openRoot(*drive);
          used = i;
        }
      } catch (const RuntimeError&) {
      }
      if (i == parts.size() || parts[i].empty() || parts[i] == "." || parts[i] == "..") break;
      spelled /= parts[i];
    }
    if (!anchor) raiseError(kPathNotFound);
    walk.at = std::move(*anchor);
    parts.erase(parts.begin(), parts.begin() + long(used));
  }
  if (last) {
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    *lastName = parts.empty() ? "." : parts.back();
    if (!parts.empty()) parts.pop_back();
  }
  for (const std::string& part : parts) enter(walk, part);
}

}  // namespace

HostEntry followLinks(OpenFolder folder, std::string name) {
  Walk walk{std::move(folder)};
  for (;;) {
    if (name == "." || name == "..") {
      enter(walk, name);
      return {std::move(walk.at), "."};
    }
    char target[4096];
    const ssize_t length = ::readlinkat(walk.at.fd.get(), name.c_str(), target, sizeof target);
    if (length < 0) return {std::move(walk.at), name};  // not a link, or not there yet
    if (length == 0 || size_t(length) >= sizeof target || ++walk.hops > kLinkHops)
      raiseError(kPathNotFound);
    followTarget(walk, std::string(target, size_t(length)), true, &name);
  }
}

void mapDrive(char letter, const fs::path& folder) {
  ensureDrives();
  char up = asciiUpper(letter);
  if (up < 'A' || up > 'Z') raiseError(kBadFileName);
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  Drives[up - 'A'] = Drive{error ? folder : absolute, {}};
  // The current folder of C: is the process's working directory, which host programs inherit.
  if (up == 'C') fs::current_path(Drives[up - 'A'].root, error);
}

// C: is taken from the working folder when a name is first used, so a change of folder at
// start-up counts.
void resetDrives() {
  DrivesReady = false;
}

DosName splitDosName(std::string_view name, bool wildcards) {
  DosName result;
  ensureDrives();
  result.drive = CurrentDrive;
  if (name.size() >= 2 && name[1] == ':') {
    char letter = asciiUpper(name[0]);
    if (letter < 'A' || letter > 'Z') raiseError(kBadFileName);
    result.drive = letter;
    name.remove_prefix(2);
  }
  if (name.empty()) raiseError(kBadFileName);
  result.absolute = name.front() == '\\' || name.front() == '/';
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("\\/", start);
    if (stop == std::string_view::npos) stop = name.size();
    std::string_view part = name.substr(start, stop - start);
    bool last = stop == name.size();
    if (!part.empty()) {
      for (unsigned char c : part)
        if (refusedCharacter(c, wildcards && last)) raiseError(kBadFileName);
      result.parts.emplace_back(part);
    } else if (last && !result.parts.empty()) {
      result.trailingSeparator = true;
    }
    start = stop + 1;
  }
  return result;
}

WalkedFolders openFolders(const DosName& name, size_t count) {
  Drive& drive = driveFor(name.drive);
  WalkedFolders walked;
  walked.folders = name.absolute ? std::vector<std::string>{} : drive.current;
  walked.open = openDriveFolder(name.drive, walked.folders);
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = name.parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // DOS climbs the names it was given, not the host's folder a link led to.
      if (!walked.folders.empty()) {
        walked.folders.pop_back();
        walked.open = openDriveFolder(name.drive, walked.folders);
      }
      continue;
    }
    std::optional<FoundEntry> entry = findEntry(walked.open.fd.get(), part);
    if (!entry) raiseError(kPathNotFound);
    Walk walk{std::move(walked.open)};
    enter(walk, entry->name);
    walked.open = std::move(walk.at);
    walked.folders.push_back(entry->name);
  }
  return walked;
}

std::vector<std::string> walkFolders(const DosName& name, size_t count) {
  return openFolders(name, count).folders;
}

OpenFolder openDriveFolder(char drive, const std::vector<std::string>& folders) {
  Walk walk{openRoot(driveFor(drive))};
  for (const std::string& folder : folders) enter(walk, folder);
  return std::move(walk.at);
}

fs::path hostFolder(char drive, const std::vector<std::string>& folders) {
  fs::path here = driveFor(drive).root;
  for (const auto& f : folders) here /= f;
  return here;
}

namespace {

bool isFolderEntry(const HostEntry& entry) {
  struct stat info {};
  return entry.name == "." ||
         (::fstatat(entry.folder.fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode));
}

}  // namespace

int typedNameRoot(const DosName& name) {
  Drive& drive = driveFor(name.drive);
  if (name.parts.size() != 1 || name.trailingSeparator || name.parts[0] == "." ||
      name.parts[0] == ".." || (!name.absolute && !drive.current.empty()))
    return -1;
  return rootOf(drive).get();
}

HostEntry resolveDosEntry(std::string_view name, LastLink last) {
  DosName dos = splitDosName(name, false);
  if (dos.parts.empty()) return {openFolders(dos, 0).open, "."};
  const std::string& part = dos.parts.back();
  if (part == "." || part == "..") return {openFolders(dos, dos.parts.size()).open, "."};
  OpenFolder folder = openFolders(dos, dos.parts.size() - 1).open;
  std::optional<FoundEntry> entry = findEntry(folder.fd.get(), part);
  HostEntry found = entry && entry->link && last == LastLink::follow
                        ? followLinks(std::move(folder), entry->name)
                        : HostEntry{std::move(folder), entry ? entry->name : part};
  // "NOTES.TXT\" asks for a folder: DOS finds no file by that name, and the host, which would
  // drop the separator, must not open the file.
  if (dos.trailingSeparator && !isFolderEntry(found)) raiseError(kFileNotFound);
  return found;
}

fs::path resolveDosName(std::string_view name) {
  DosName dos = splitDosName(name, false);
  if (dos.parts.empty())
    return hostFolder(dos.drive,
                      dos.absolute ? std::vector<std::string>{} : driveFor(dos.drive).current);
  const std::string& last = dos.parts.back();
  if (last == "." || last == "..") return hostFolder(dos.drive, walkFolders(dos, dos.parts.size()));
  WalkedFolders walked = openFolders(dos, dos.parts.size() - 1);
  std::optional<FoundEntry> entry = findEntry(walked.open.fd.get(), last);
  fs::path path = hostFolder(dos.drive, walked.folders) / (entry ? entry->name : last);
  HostEntry found = entry && entry->link
                        ? followLinks(std::move(walked.open), entry->name)
                        : HostEntry{std::move(walked.open), entry ? entry->name : last};
  if (dos.trailingSeparator && !isFolderEntry(found)) raiseError(kFileNotFound);
  return path;
}

void changeDosFolder(std::string_view name) {
  DosName dos = splitDosName(name, false);
  WalkedFolders walked = openFolders(dos, dos.parts.size());
  Drive& drive = driveFor(dos.drive);
  // The descriptor, not the name: a link swapped in meanwhile cannot take the process out.
  if (dos.drive == 'C' && ::fchdir(walked.open.fd.get()) != 0) raiseError(kPathNotFound);
  drive.current = std::move(walked.folders);
}

std::string dosFolderText(char drive) {
  std::string text{asciiUpper(drive), ':', '\\'};
  const Drive& d = driveFor(drive);
  for (size_t i = 0; i < d.current.size(); ++i) {
    if (i) text += '\\';
    text += asciiUpperCase(d.current[i]);
  }
  return text;
}

char currentDrive() {
  ensureDrives();
  return CurrentDrive;
}

void setCurrentDrive(char letter) {
  driveFor(letter);
  CurrentDrive = asciiUpper(letter);
}

std::string currentDosFolder() {
  return dosFolderText(currentDrive());
}

bool refusedInFolder(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  const size_t lastSeparator = name.find_last_of("\\/");
  if (lastSeparator == std::string_view::npos) return false;
  for (unsigned char c : name.substr(0, lastSeparator))
    if (c != '\\' && c != '/' && refusedCharacter(c, false)) return true;
  return false;
}

namespace {

// One part of a name (the base or the extension) against one part of a pattern, as DOS lays
// both out in fixed fields: "?" takes one character, or the blank padding after the name's
// end; a "*" fills the rest of the field with "?", so nothing after it counts.
bool matchPart(std::string_view pattern, std::string_view name) {
  const size_t star = pattern.find('*');
  const bool open = star != std::string_view::npos;
  if (open) pattern = pattern.substr(0, star);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i == name.size()) return pattern.find_first_not_of('?', i) == std::string_view::npos;
    if (pattern[i] != '?' && asciiUpper(pattern[i]) != asciiUpper(name[i])) return false;
  }
  return open || name.size() == pattern.size();
}

// A host name with a leading dot is hidden; "." and ".." are the folders DOS lists.
bool isHidden(std::string_view name) {
  return name.size() > 1 && name.front() == '.' && name != "..";
}

}  // namespace

std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// A pattern without a dot matches only names without an extension ("README", not "READ.ME").
// The hidden names are kept from the wildcards as DOS keeps hidden files from every command
// that searches: "DEL *.*" must not delete what "DIR" does not show.
bool matchesWildcard(std::string_view pattern, std::string_view name) {
  if (isHidden(name) && (pattern.empty() || pattern.front() != '.')) return false;
  auto [patternBase, patternExt] = splitExtension(pattern);
  auto [nameBase, nameExt] = splitExtension(name);
  return matchPart(patternBase, nameBase) && matchPart(patternExt, nameExt);
}

}  // namespace zavo
