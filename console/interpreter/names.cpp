// DOS names taken to the folders they lead to, and the entries of a folder as DIR, REN and COPY
// see them: in DOS's order, matched by a DOS pattern.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "console/ascii.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/error.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

namespace {

// "X:" alone stands for the drive's current folder, as "X:." does.
std::string withFolder(std::string_view name) {
  std::string text(name);
  if (text.size() == 2 && text[1] == ':') text += '.';
  return text;
}

}  // namespace

Place placeOf(std::string_view name, bool wildcards) {
  DosName dos = splitDosName(withFolder(name), wildcards);
  Place place;
  place.drive = dos.drive;
  if (dos.parts.empty()) {
    place.folders = walkFolders(dos, 0);
    return place;
  }
  // "NOTES.TXT\" names no file; the callers have taken the names of folders already.
  if (dos.trailingSeparator) raiseError(kFileNotFound);
  place.folders = walkFolders(dos, dos.parts.size() - 1);
  place.last = dos.parts.back();
  return place;
}

bool namesFolder(std::string_view name) {
  try {
    DosName dos = splitDosName(withFolder(name), false);
    walkFolders(dos, dos.parts.size());
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

Place folderPlace(std::string_view name) {
  DosName dos = splitDosName(withFolder(name), false);
  Place place;
  place.drive = dos.drive;
  place.folders = walkFolders(dos, dos.parts.size());
  return place;
}

std::string folderText(char drive, const std::vector<std::string>& folders) {
  std::string text{drive, ':', '\\'};
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i) text += '\\';
    text += asciiUpperCase(folders[i]);
  }
  return text;
}

namespace {

// -1, 0 or 1 as a comes before, with or after b when case does not count.
int compareWithoutCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(asciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(asciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order DOS users know: by name without regard to case, the base name before the
// extension ("A.TXT" before "A-B.TXT"); names that differ only in case keep the host's order.
bool listedBefore(const Entry& a, const Entry& b) {
  auto [aBase, aExt] = splitExtension(a.name);
  auto [bBase, bExt] = splitExtension(b.name);
  if (int order = compareWithoutCase(aBase, bBase)) return order < 0;
  if (int order = compareWithoutCase(aExt, bExt)) return order < 0;
  return a.name < b.name;
}

}  // namespace

namespace {

// What an entry of the open folder is, a link taken as what it names inside the drives. A link
// that leads out of them is listed as the link it is (its own size and time: nothing of what lies
// outside shows), so that REN and DEL still reach it; one that names nothing is left out.
bool describe(const OpenFolder& folder, const std::string& name, struct stat& info) {
  if (::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(info.st_mode)) return true;
  try {
    const int fd = ::openat(folder.fd.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const HostEntry entry = followLinks({Descriptor(fd), folder.where}, name);
    return ::fstatat(entry.folder.fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISLNK(info.st_mode);
  } catch (const RuntimeError&) {
    return ::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
}

}  // namespace

std::vector<Entry> entriesMatching(const OpenFolder& folder, std::string_view pattern,
                                   bool withFolders, bool belowRoot) {
  std::vector<Entry> entries;
  auto add = [&](const std::string& name, const std::string& hostName) {
    struct stat info {};
    if (!describe(folder, hostName, info)) return;
    bool isFolder = S_ISDIR(info.st_mode);
    if ((isFolder && !withFolders) || !matchesWildcard(pattern, name)) return;
    entries.push_back({name, isFolder, isFolder ? 0 : uintmax_t(info.st_size), info.st_mtime});
  };
  if (withFolders && belowRoot) {
    add(".", ".");
    add("..", "..");
  }
  const long dotEntries = long(entries.size());
  for (const std::string& name : folderNames(folder.fd.get())) add(name, name);
  std::sort(entries.begin() + dotEntries, entries.end(), listedBefore);
  return entries;
}

namespace {

// The new name that a REN or COPY pattern gives an old name: "?" keeps the old character in
// its place, "*" keeps the rest of the old part, for the base and the extension apart.
std::string applyPart(std::string_view pattern, std::string_view old) {
  std::string result;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      if (i < old.size()) result += old.substr(i);
      break;
    }
    if (pattern[i] == '?') {
      if (i < old.size()) result += old[i];
      continue;
    }
    result += pattern[i];
  }
  return result;
}

}  // namespace

std::string applyNamePattern(std::string_view pattern, std::string_view old) {
  if (!hasWildcards(pattern)) return std::string(pattern);
  auto [patternBase, patternExt] = splitExtension(pattern);
  auto [oldBase, oldExt] = splitExtension(old);
  std::string base = applyPart(patternBase, oldBase);
  std::string ext = applyPart(patternExt, oldExt);
  return ext.empty() ? base : base + "." + ext;
}

}  // namespace zavo::interpreter
