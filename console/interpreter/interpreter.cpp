// The command interpreter. The host has no DOS interpreter, so unless COMSPEC names one the
// lines run here. A line is taken apart as DOS takes it apart: the command word ends at a
// blank or at one of "/ \ ." (so "CD..", "CD\" and "ECHO." work), parameters are separated by
// blanks, tabs, commas, semicolons and equal signs, and a parameter that starts with "/" is a
// switch. The built-in commands hand names only to the file services; a line that is no
// built-in command starts a host program with its words as arguments, never a host shell.
#include "console/interpreter/interpreter.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "console/ascii.h"
#include "console/display/text.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/interpreter/hostprogram.h"
#include "console/terminal/session.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

// One interpreter's state, from its start to EXIT.
struct ShellState {
  bool echo = true;      // ECHO OFF hides the prompt
  bool leave = false;    // EXIT was given
  bool cleared = false;  // CLS ran: the prompt starts at the top, without a blank line
};
ShellState Shell;

constexpr char kVersionLine[] = "ZAVO DOS Version 1.4";

void say(std::string_view text) {
  printLine(text);
}

bool isDelimiter(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

struct Parameters {
  std::vector<std::string> names;
  std::vector<std::string> switches;
};

Parameters splitParameters(std::string_view text) {
  Parameters result;
  size_t i = 0;
  while (i < text.size()) {
    if (isDelimiter(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    if (text[i] == '/') {
      ++i;
      while (i < text.size() && !isDelimiter(text[i]) && text[i] != '/') ++i;
      result.switches.emplace_back(text.substr(start, i - start));
      continue;
    }
    while (i < text.size() && !isDelimiter(text[i])) ++i;
    result.names.emplace_back(text.substr(start, i - start));
  }
  return result;
}

// DOS's complaints about the number of parameters; true when the count is right.
bool countIsRight(const Parameters& parameters, size_t least, size_t most) {
  if (parameters.names.size() < least) {
    say("Required parameter missing");
    return false;
  }
  if (parameters.names.size() > most) {
    say("Too many parameters - " + parameters.names[most]);
    return false;
  }
  return true;
}

// DOS's own words for what the file services report.
std::string dosMessage(int number) {
  switch (number) {
    case kFileNotFound:
    case kBadFileName:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kDiskNotReady:
      return "Invalid drive specification";
    case kPermissionDenied:
    case kPathFileAccessError:
    case kFileAlreadyOpen:  // held by a channel of the program, as SHARE would refuse it
      return "Access denied";
    case kDiskFull:
      return "Insufficient disk space";
    case kTooManyFiles:
      return "Too many open files";
    default:
      return errorMessage(number);
  }
}

// What a command says of a name that holds a character DOS refuses: in a folder of the name
// that is an invalid path; in the name itself, the command's own words.
std::string refusedName(std::string_view name, std::string_view words) {
  return refusedInFolder(name) ? "Invalid path" : std::string(words);
}

// What TYPE and COPY say of a file they cannot read.
std::string readFailure(std::string_view name, int number) {
  switch (number) {
    case kFileNotFound:
      return "File not found - " + asciiUpperCase(name);
    case kBadFileName:
      return refusedName(name, "Invalid filename or file not found");
    default:
      return dosMessage(number);
  }
}

std::string fileCount(const char* format, size_t count) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, count);
  return buffer;
}

// 1234567 as "1,234,567".
std::string grouped(uintmax_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// ---- Names and folders

// A DOS name taken to its folder: "X:" alone is the drive's current folder.
struct Place {
  char drive = 'C';
  std::vector<std::string> folders;  // host names below the drive's root
  std::string last;                  // the last component; empty when the name is a folder
  fs::path folder() const { return hostFolder(drive, folders); }
};

// "X:" alone stands for the drive's current folder, as "X:." does.
std::string withFolder(std::string_view name) {
  std::string text(name);
  if (text.size() == 2 && text[1] == ':') text += '.';
  return text;
}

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

// Whether the name stands for a folder that exists (a drive alone, "\", "..", "SUB").
bool namesFolder(std::string_view name) {
  try {
    DosName dos = splitDosName(withFolder(name), false);
    walkFolders(dos, dos.parts.size());
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// The place a name that stands for a folder leads to, as its folders.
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

struct Entry {
  std::string name;
  bool folder = false;
  uintmax_t size = 0;
  std::time_t modified = 0;
};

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

// The entries of a host folder that match a DOS pattern, in DOS's order; "." and ".." are
// listed below a drive's root, as DOS lists them. Hidden host names are left out by the
// wildcard matching.
std::vector<Entry> entriesMatching(const fs::path& folder, std::string_view pattern,
                                   bool withFolders, bool belowRoot) {
  std::vector<Entry> entries;
  auto add = [&](const std::string& name, const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;
    bool isFolder = S_ISDIR(info.st_mode);
    if ((isFolder && !withFolders) || !matchesWildcard(pattern, name)) return;
    entries.push_back({name, isFolder, isFolder ? 0 : uintmax_t(info.st_size), info.st_mtime});
  };
  if (withFolders && belowRoot) {
    add(".", folder);
    add("..", folder / "..");
  }
  const long dotEntries = long(entries.size());
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    add(it->path().filename().string(), it->path());
  std::sort(entries.begin() + dotEntries, entries.end(), listedBefore);
  return entries;
}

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

std::string applyNamePattern(std::string_view pattern, std::string_view old) {
  if (!hasWildcards(pattern)) return std::string(pattern);
  auto [patternBase, patternExt] = splitExtension(pattern);
  auto [oldBase, oldExt] = splitExtension(old);
  std::string base = applyPart(patternBase, oldBase);
  std::string ext = applyPart(patternExt, oldExt);
  return ext.empty() ? base : base + "." + ext;
}

// DOS asks before a pattern that, laid out in its fields, is all "?": "*.*", but also "*X.*"
// and "????????.???".
bool isEveryFile(std::string_view pattern) {
  auto fillsField = [](std::string_view part, size_t width) {
    const size_t star = part.find('*');
    const std::string_view head = part.substr(0, star);
    return head.find_first_not_of('?') == std::string_view::npos &&
           (star != std::string_view::npos || head.size() >= width);
  };
  auto [base, ext] = splitExtension(pattern);
  return fillsField(base, 8) && fillsField(ext, 3);
}

bool confirmEveryFile() {
  say("All files in directory will be deleted!");
  for (;;) {
    printText("Are you sure (Y/N)?");
    std::string answer = readConsoleLine();
    size_t first = answer.find_first_not_of(" \t");
    char c = first == std::string::npos ? 0 : asciiUpper(answer[first]);
    if (c == 'Y') return true;
    if (c == 'N') return false;
  }
}

// ---- The built-in commands

void deleteCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 1, 1)) return;
  std::string pattern = parameters.names[0];
  // A folder stands for every file in it.
  if (namesFolder(pattern)) {
    char end = pattern.back();
    pattern += (end == '\\' || end == '/' || end == ':') ? "*.*" : "\\*.*";
  }
  std::string last = pattern.substr(pattern.find_last_of("\\/:") + 1);
  try {
    splitDosName(pattern, true);  // a refused name is refused before the question
    if (isEveryFile(last) && !confirmEveryFile()) return;
    deleteFiles(pattern);
  } catch (const RuntimeError& error) {
    if (error.number() != kBadFileName) throw;
    say(refusedName(pattern, "File not found"));
  }
}

void makeDirectoryCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 1, 1)) return;
  try {
    fs::path path = resolveDosName(parameters.names[0]);
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found ||
        ::mkdir(path.c_str(), 0777) != 0)
      say("Unable to create directory");
  } catch (const RuntimeError& error) {
    say(error.number() == kDiskNotReady ? dosMessage(kDiskNotReady) : "Unable to create directory");
  }
}

void sayInvalidPath() {
  say("Invalid path, not directory,");
  say("or directory not empty");
}

void removeDirectoryCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 1, 1)) return;
  const std::string& name = parameters.names[0];
  try {
    Place place = folderPlace(name);
    // A drive's root is never removed: for C: it is the program's own working folder.
    if (place.folders.empty()) {
      sayInvalidPath();
    } else if (folderText(place.drive, place.folders) == dosFolderText(place.drive)) {
      say("Attempt to remove current directory - " + asciiUpperCase(name));
    } else if (::rmdir(place.folder().c_str()) != 0) {
      sayInvalidPath();
    }
  } catch (const RuntimeError& error) {
    if (error.number() == kDiskNotReady)
      say(dosMessage(kDiskNotReady));
    else
      sayInvalidPath();
  }
}

void renameCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 2, 2)) return;
  const std::string& newPattern = parameters.names[1];
  if (newPattern.find_first_of("\\/:") != std::string::npos) {
    say("Invalid parameter");
    return;
  }
  Place place;
  try {
    place = placeOf(parameters.names[0], true);
  } catch (const RuntimeError& error) {
    if (error.number() != kBadFileName && error.number() != kFileNotFound) throw;
    say("Duplicate file name or file not found");
    return;
  }
  try {
    splitDosName(newPattern, true);
  } catch (const RuntimeError&) {
    say("Invalid filename");
    return;
  }
  if (place.last.empty()) place.last = "*.*";
  fs::path folder = place.folder();
  bool failed = false;
  std::vector<Entry> matches = entriesMatching(folder, place.last, false, false);
  if (matches.empty()) failed = true;
  for (const Entry& match : matches) {
    std::string target = applyNamePattern(newPattern, match.name);
    std::optional<std::string> existing = findEntry(folder, target);
    // Only a change of case may meet the old name itself.
    if (target.empty() || target == "." || (existing && *existing != match.name) ||
        std::rename((folder / match.name).c_str(), (folder / target).c_str()) != 0)
      failed = true;
  }
  if (failed) say("Duplicate file name or file not found");
}

bool fitsDosFields(std::string_view base, std::string_view ext) {
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
         base.find_first_of(". ") == std::string_view::npos &&
         ext.find(' ') == std::string_view::npos;
}

void directoryCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 0, 1)) return;
  std::string name = parameters.names.empty() ? std::string() : parameters.names[0];
  Place place;
  if (name.empty() || namesFolder(name)) {
    place = folderPlace(name.empty() ? "." : name);
    place.last = "*.*";
  } else {
    try {
      place = placeOf(name, true);
    } catch (const RuntimeError& error) {
      if (error.number() != kBadFileName) throw;
      say(refusedName(name, "File not found"));
      return;
    }
    // "DIR README" lists README and README.*; "DIR *" lists everything, as DOS does.
    if (place.last.find('.') == std::string::npos) place.last += ".*";
  }
  fs::path folder = place.folder();
  say("");
  say(std::string(" Volume in drive ") + place.drive + " has no label");
  say(" Directory of " + folderText(place.drive, place.folders));
  say("");
  std::vector<Entry> entries = entriesMatching(folder, place.last, true, !place.folders.empty());
  if (entries.empty()) {
    say("File not found");
    return;
  }
  uintmax_t total = 0;
  for (const Entry& entry : entries) {
    std::string shown;
    auto [base, ext] = splitExtension(entry.name);
    const bool dotEntry = entry.name == "." || entry.name == "..";
    if (dotEntry) {
      shown = entry.name;
      shown.resize(12, ' ');
    } else {
      std::string b = asciiUpperCase(base.substr(0, 8)), e = asciiUpperCase(ext.substr(0, 3));
      b.resize(8, ' ');
      e.resize(3, ' ');
      shown = b + " " + e;
    }
    char size[32];
    if (entry.folder)
      std::snprintf(size, sizeof size, " <DIR>        ");
    else
      std::snprintf(size, sizeof size, "%14s", grouped(entry.size).c_str());
    std::tm when{};
    localtime_r(&entry.modified, &when);
    int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d  %2d:%02d%c", when.tm_mon + 1, when.tm_mday,
                  when.tm_year % 100, hour, when.tm_min, when.tm_hour < 12 ? 'a' : 'p');
    // A host name longer than DOS's fields is cut to them and written whole after the time,
    // so that the columns stay where DOS has them and the name can still be typed.
    std::string line = shown + size + " " + stamp;
    if (!dotEntry && !fitsDosFields(base, ext)) line += " " + entry.name;
    say(line);
    total += entry.size;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%9zu file(s)%15s bytes", entries.size(),
                grouped(total).c_str());
  say(line);
  struct statvfs space {};
  uintmax_t free = ::statvfs(folder.c_str(), &space) == 0
                       ? uintmax_t(space.f_bavail) * uintmax_t(space.f_frsize)
                       : 0;
  std::snprintf(line, sizeof line, "%32s bytes free", grouped(free).c_str());
  say(line);
}

// The whole of a file through a channel of the file services, so that the channels' rules and
// errors hold for it as for every other file; nullopt once the failure has been said.
std::optional<std::string> readThroughChannel(std::string_view shownName,
                                              const std::function<void(int)>& open) {
  const int channel = freeChannel();
  try {
    open(channel);
    std::string bytes = readRest(channel);
    closeFile(channel);
    return bytes;
  } catch (const RuntimeError& error) {
    closeFile(channel);
    say(readFailure(shownName, error.number()));
    return std::nullopt;
  }
}

void typeCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 1, 1)) return;
  const std::string& name = parameters.names[0];
  // An input channel ends the text at its Ctrl-Z, as TYPE does.
  std::optional<std::string> text =
      readThroughChannel(name, [&](int channel) { openFile(name, FileMode::input, channel); });
  if (text) showHostText(*text);
}

void changeDirectoryCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 0, 1)) return;
  if (parameters.names.empty()) {
    say(currentDosFolder());
    return;
  }
  const std::string& name = parameters.names[0];
  try {
    if (name.size() == 2 && name[1] == ':') {
      say(dosFolderText(name[0]));
      return;
    }
    changeDosFolder(name);
  } catch (const RuntimeError& error) {
    say(error.number() == kDiskNotReady || (error.number() == kBadFileName && name.size() == 2)
            ? dosMessage(kDiskNotReady)
            : "Invalid directory");
  }
}

// A copy's source, in binary so that every byte goes over, Ctrl-Z included.
std::optional<std::string> readSource(const fs::path& folder, const Entry& entry) {
  return readThroughChannel(entry.name, [&](int channel) {
    openFoundFile(folder / entry.name, FileMode::binary, channel);
  });
}

// A copy's target, written through an output channel, which refuses a file that a channel
// holds open. A target that could not be written whole is removed, as DOS removes it.
bool writeTarget(const fs::path& path, std::string_view bytes) {
  const int channel = freeChannel();
  try {
    openFoundFile(path, FileMode::output, channel);
  } catch (const RuntimeError& error) {
    const int number = error.number();
    say(number == kPermissionDenied || number == kFileAlreadyOpen || number == kDiskFull
            ? dosMessage(number)
            : "File creation error");
    return false;
  }
  try {
    writeText(channel, bytes);
    closeFile(channel);
    return true;
  } catch (const RuntimeError& error) {
    try {
      closeFile(channel);
    } catch (const RuntimeError&) {
      // The write's error is the one to report.
    }
    ::unlink(path.c_str());
    say(dosMessage(error.number()));
    return false;
  }
}

void copyCommand(std::string_view rest) {
  Parameters parameters = splitParameters(rest);
  if (!countIsRight(parameters, 1, 2)) return;
  const std::string& source = parameters.names[0];
  Place from;
  try {
    from = namesFolder(source) ? folderPlace(source) : placeOf(source, true);
  } catch (const RuntimeError& error) {
    if (error.number() != kBadFileName && error.number() != kFileNotFound) throw;
    say(readFailure(source, error.number()));
    if (error.number() == kFileNotFound) say(fileCount("%9zu file(s) copied", 0));
    return;
  }
  bool several = from.last.empty() || hasWildcards(from.last);
  if (from.last.empty()) from.last = "*.*";
  fs::path fromFolder = from.folder();
  std::vector<Entry> sources = entriesMatching(fromFolder, from.last, false, false);
  if (sources.empty()) {
    say(readFailure(source, kFileNotFound));
    say(fileCount("%9zu file(s) copied", 0));
    return;
  }

  // Where the copies go: a folder (the current one when none is named), a name pattern, or
  // one file that takes every source in turn.
  std::string target = parameters.names.size() > 1 ? parameters.names[1] : ".";
  fs::path toFolder;
  std::string toPattern = "*.*";
  bool joinIntoOne = false;
  if (namesFolder(target)) {
    toFolder = folderPlace(target).folder();
  } else {
    Place to;
    try {
      to = placeOf(target, true);
    } catch (const RuntimeError& error) {
      // A target that ends in a separator asks for a folder that is not there.
      if (error.number() == kFileNotFound) raiseError(kPathNotFound);
      if (error.number() != kBadFileName) throw;
      say(refusedName(target, "Invalid filename"));
      return;
    }
    toFolder = to.folder();
    toPattern = to.last;
    joinIntoOne = !hasWildcards(toPattern) && sources.size() > 1;
  }

  size_t copied = 0;
  if (joinIntoOne) {
    // Every source is read before the target is written, so a target among the sources
    // contributes its old content.
    std::string joined;
    for (const Entry& entry : sources) {
      say(asciiUpperCase(entry.name));
      if (auto bytes = readSource(fromFolder, entry)) joined += *bytes;
    }
    std::optional<std::string> existing = findEntry(toFolder, toPattern);
    if (writeTarget(toFolder / (existing ? *existing : toPattern), joined)) copied = 1;
    say(fileCount("%9zu file(s) copied", copied));
    return;
  }
  for (const Entry& entry : sources) {
    std::string name = applyNamePattern(toPattern, entry.name);
    std::optional<std::string> existing = findEntry(toFolder, name);
    fs::path to = toFolder / (existing ? *existing : name);
    std::error_code error;
    if (fs::equivalent(fromFolder / entry.name, to, error)) {
      say("File cannot be copied onto itself");
      continue;
    }
    if (several) say(asciiUpperCase(entry.name));
    std::optional<std::string> bytes = readSource(fromFolder, entry);
    if (bytes && writeTarget(to, *bytes)) ++copied;
  }
  say(fileCount("%9zu file(s) copied", copied));
}

void clearCommand(std::string_view) {
  clearScreen();
  Shell.cleared = true;
}

// ECHO prints the rest of its line after the one character that ended the word ("ECHO." is
// an empty line); alone it tells whether echo is on; ON and OFF switch the prompt.
void echoCommand(std::string_view rest) {
  std::string_view text = rest.empty() ? rest : rest.substr(1);
  std::string word = asciiUpperCase(text);
  word.erase(0, word.find_first_not_of(" \t"));
  word.erase(word.find_last_not_of(" \t") + 1);
  if (!rest.empty() && rest.front() == '.') {
    say(text);
  } else if (word.empty()) {
    say(Shell.echo ? "ECHO is on" : "ECHO is off");
  } else if (word == "ON" || word == "OFF") {
    Shell.echo = word == "ON";
  } else {
    say(text);
  }
}

void versionCommand(std::string_view) {
  say("");
  say(kVersionLine);
  say("");
}

void exitCommand(std::string_view) {
  Shell.leave = true;
}

struct BuiltIn {
  const char* name;
  void (*run)(std::string_view rest);
};

const BuiltIn BuiltIns[] = {
    {"DEL", deleteCommand},         {"ERASE", deleteCommand},
    {"MD", makeDirectoryCommand},   {"MKDIR", makeDirectoryCommand},
    {"RD", removeDirectoryCommand}, {"RMDIR", removeDirectoryCommand},
    {"REN", renameCommand},         {"RENAME", renameCommand},
    {"DIR", directoryCommand},      {"TYPE", typeCommand},
    {"CD", changeDirectoryCommand}, {"CHDIR", changeDirectoryCommand},
    {"COPY", copyCommand},          {"CLS", clearCommand},
    {"ECHO", echoCommand},          {"VER", versionCommand},
    {"EXIT", exitCommand},
};

// Any other line: a host program, its words as its arguments.
void runProgramLine(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  std::optional<fs::path> program = findHostProgram(words[0]);
  if (!program) {
    say("Bad command or file name");
    return;
  }
  int failed = runHostProgram(*program, words);
  if (failed == ENOMEM || failed == EAGAIN)
    say("Insufficient memory");
  else if (failed)
    say("Bad command or file name");
}

// A line that is only a drive, such as "A:", with blanks around it or not.
bool isDriveLine(std::string_view line) {
  line = line.substr(0, line.find_last_not_of(" \t") + 1);
  return line.size() == 2 && line[1] == ':' && asciiUpper(line[0]) >= 'A' && asciiUpper(line[0]) <= 'Z';
}

void runLine(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  line.remove_prefix(start);
  if (isDriveLine(line)) {
    try {
      setCurrentDrive(line[0]);
    } catch (const RuntimeError&) {
      say(dosMessage(kDiskNotReady));
    }
    return;
  }
  size_t wordEnd = line.find_first_of(" \t,;=/\\.");
  if (wordEnd == std::string_view::npos) wordEnd = line.size();
  std::string word = asciiUpperCase(line.substr(0, wordEnd));
  for (const BuiltIn& builtIn : BuiltIns) {
    if (word != builtIn.name) continue;
    try {
      builtIn.run(line.substr(wordEnd));
    } catch (const RuntimeError& error) {
      say(dosMessage(error.number()));
    }
    return;
  }
  runProgramLine(line);
}

std::optional<std::string> commandInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  if (!comspec || !*comspec) return std::nullopt;
  return std::string(comspec);
}

void startInterpreter(const std::string& comspec, std::vector<std::string> arguments) {
  std::optional<fs::path> program = findCommandInterpreter(comspec);
  if (!program) raiseError(kIllegalFunctionCall);
  arguments.insert(arguments.begin(), comspec);
  int failed = runHostProgram(*program, arguments);
  if (failed == ENOMEM || failed == EAGAIN) raiseError(kOutOfMemory);
  if (failed) raiseError(kIllegalFunctionCall);
}

// The built-in interpreter runs inside the program, but like a child process its CD and its
// drive line do not outlive it: the desktop reads its colour file from the working folder at
// every redraw, and a folder or drive changed at the prompt would make the next redraw fail.
struct WorkingFolderKept {
  char drive = currentDrive();
  std::string folder = dosFolderText('C');
  WorkingFolderKept() = default;
  WorkingFolderKept(const WorkingFolderKept&) = delete;
  WorkingFolderKept& operator=(const WorkingFolderKept&) = delete;
  ~WorkingFolderKept() {
    try {
      changeDosFolder(folder);
    } catch (const RuntimeError&) {
      // The folder went away meanwhile; the next name that needs it reports that.
    }
    try {
      setCurrentDrive(drive);
    } catch (const RuntimeError&) {
      // The drive's mapping was reset meanwhile, which makes C: current again.
    }
  }
};

}  // namespace

void runCommand(std::string_view commandLine) {
  WorkingFolderKept kept;
  if (commandLine.find_first_not_of(" \t") == std::string_view::npos) {
    runInteractiveShell();
    return;
  }
  if (auto comspec = commandInterpreter()) {
    startInterpreter(*comspec, {"/C", std::string(commandLine)});
    return;
  }
  Shell = ShellState{};
  runLine(commandLine);
}

void runInteractiveShell() {
  WorkingFolderKept kept;
  if (auto comspec = commandInterpreter()) {
    startInterpreter(*comspec, {});
    return;
  }
  Shell = ShellState{};
  bool ranCommand = false;
  while (!Shell.leave) {
    if (Shell.echo) {
      if (ranCommand && !Shell.cleared) say("");
      printText(currentDosFolder() + ">");
    }
    Shell.cleared = false;
    std::string line = readConsoleLine();
    ranCommand = line.find_first_not_of(" \t") != std::string::npos;
    runLine(line);
  }
}

}  // namespace zavo
