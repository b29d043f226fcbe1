// DOS names on the host. A drive is a host folder (its root); C: is the working folder unless
// it is mapped. Each drive keeps its own current folder as components below its root, so that
// ".." never climbs out of a drive, as on DOS. The current folder of C: is also the process's
// working directory, which host programs inherit.
#include "console/dos/dosnames.h"

#include <dirent.h>
#include <fcntl.h>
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

namespace zavo {

namespace fs = std::filesystem;

namespace {

struct Drive {
  fs::path root;                     // empty: not mapped
  std::vector<std::string> current;  // host names of the folders below root
};

std::array<Drive, 26> Drives;
bool DrivesReady = false;
char CurrentDrive = 'C';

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

}  // namespace

// The exact spelling is looked up first, which costs one stat; only a name that is not there as
// typed needs the folder read. The folder is read with getdents64 on a plain descriptor, which
// costs half the calls of a directory iterator: the desktop redraw looks up a missing name
// ("zavo.$$$") twice a redraw.
std::optional<std::string> findEntry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error)
    return name;
  std::optional<std::string> found;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  alignas(8) char buffer[32768];
  for (;;) {
    ssize_t got = ::getdents64(fd, reinterpret_cast<dirent64*>(buffer), sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      std::string_view entryName(entry->d_name);
      if (entryName == "." || entryName == "..") continue;
      if (sameName(entryName, name) && (!found || entryName < *found)) found = entryName;
    }
  }
  ::close(fd);
  return found;
}

namespace {

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool isLink(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error));
}

// Where a chain of links ends, followed by hand: a link to a name that does not exist yet (a
// file a write would create there) still leads to that name. Empty for a loop.
std::optional<fs::path> linkDestination(fs::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!isLink(path)) {
      fs::path destination = fs::weakly_canonical(path, error);
      if (error) return std::nullopt;
      return destination;
    }
    fs::path to = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

bool insideFolder(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

bool insideMappedDrives(const fs::path& path) {
  for (const Drive& drive : Drives) {
    if (drive.root.empty()) continue;
    std::error_code error;
    const fs::path root = fs::canonical(drive.root, error);
    if (!error && insideFolder(path, root)) return true;
  }
  return false;
}

}  // namespace

// DOS had no links, so nothing a program or a stored file relies on reaches outside the drives
// through one; a shared folder with a link in it must not let a script delete files elsewhere.
void checkLinkInsideDrives(const fs::path& path) {
  if (!isLink(path)) return;
  const std::optional<fs::path> destination = linkDestination(path);
  if (!destination || !insideMappedDrives(*destination)) raiseError(kPathNotFound);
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

std::vector<std::string> walkFolders(const DosName& name, size_t count) {
  Drive& drive = driveFor(name.drive);
  std::vector<std::string> folders = name.absolute ? std::vector<std::string>{} : drive.current;
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = name.parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!folders.empty()) folders.pop_back();
      continue;
    }
    fs::path here = drive.root;
    for (const auto& f : folders) here /= f;
    std::optional<std::string> entry = findEntry(here, part);
    if (!entry) raiseError(kPathNotFound);
    checkLinkInsideDrives(here / *entry);
    if (!isFolder(here / *entry)) raiseError(kPathNotFound);
    folders.push_back(*entry);
  }
  return folders;
}

fs::path hostFolder(char drive, const std::vector<std::string>& folders) {
  fs::path here = driveFor(drive).root;
  for (const auto& f : folders) here /= f;
  return here;
}

// hostFolder(drive, folders) / name as a plain string, which spares the path's taking apart
// of every component.
std::string hostFileName(char drive, const std::vector<std::string>& folders,
                         const std::string& name) {
  std::string here = driveFor(drive).root.native();
  for (const auto& f : folders) (here += '/') += f;
  return (here += '/') += name;
}

fs::path resolveDosName(std::string_view name, LinkRule links) {
  DosName dos = splitDosName(name, false);
  if (dos.parts.empty())
    return hostFolder(dos.drive,
                      dos.absolute ? std::vector<std::string>{} : driveFor(dos.drive).current);
  std::string last = dos.parts.back();
  if (last == "." || last == "..") return hostFolder(dos.drive, walkFolders(dos, dos.parts.size()));
  fs::path folder = hostFolder(dos.drive, walkFolders(dos, dos.parts.size() - 1));
  std::optional<std::string> entry = findEntry(folder, last);
  fs::path path = folder / (entry ? *entry : last);
  if (entry && links == LinkRule::insideDrives) checkLinkInsideDrives(path);
  // "NOTES.TXT\" asks for a folder: DOS finds no file by that name, and the host, which would
  // drop the separator, must not open the file.
  if (dos.trailingSeparator && !isFolder(path)) raiseError(kFileNotFound);
  return path;
}

void changeDosFolder(std::string_view name) {
  DosName dos = splitDosName(name, false);
  std::vector<std::string> folders = walkFolders(dos, dos.parts.size());
  Drive& drive = driveFor(dos.drive);
  if (dos.drive == 'C') {
    std::error_code error;
    fs::current_path(hostFolder('C', folders), error);
    if (error) raiseError(kPathNotFound);
  }
  drive.current = std::move(folders);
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
