// What the built-in commands of the interpreter share: the words of a line, DOS's messages, and
// DOS names taken to folders and their entries. Each command is one file's; the prompt and the
// table of commands are interpreter.cpp's.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dosnames_internal.h"

namespace zavo::interpreter {

// ---- The words of a line and DOS's words (words.cpp)

void say(std::string_view text);
bool hasWildcards(std::string_view name);

struct Parameters {
  std::vector<std::string> names;
  std::vector<std::string> switches;
};
Parameters splitParameters(std::string_view text);
// A host program's command line as a DOS program's C runtime split its command tail: blanks
// and tabs separate words, double quotes group them ("a b" is one word, "" an empty one), \"
// is a quote, and nothing else is special (a backslash before anything else is itself).
std::vector<std::string> splitCommandTail(std::string_view line);
// DOS's complaints about the number of parameters; true when the count is right.
bool countIsRight(const Parameters& parameters, size_t least, size_t most);

// DOS's own words for what the file services report.
std::string dosMessage(int number);
// What a command says of a name that holds a character DOS refuses: in a folder of the name
// that is an invalid path; in the name itself, the command's own words.
std::string refusedName(std::string_view name, std::string_view words);
// What TYPE and COPY say of a file they cannot read.
std::string readFailure(std::string_view name, int number);
std::string fileCount(const char* format, size_t count);
// 1234567 as "1,234,567".
std::string grouped(uintmax_t value);

// ---- Names and folders (names.cpp)

// A DOS name taken to its folder: "X:" alone is the drive's current folder.
struct Place {
  char drive = 'C';
  std::vector<std::string> folders;  // host names below the drive's root
  std::string last;                  // the last component; empty when the name is a folder
  // The folder, opened from the drive's root down (dosnames_internal.h).
  OpenFolder open() const { return openDriveFolder(drive, folders); }
};
Place placeOf(std::string_view name, bool wildcards);
// Whether the name stands for a folder that exists (a drive alone, "\", "..", "SUB").
bool namesFolder(std::string_view name);
// The place a name that stands for a folder leads to, as its folders.
Place folderPlace(std::string_view name);
std::string folderText(char drive, const std::vector<std::string>& folders);

struct Entry {
  std::string name;
  bool folder = false;
  uintmax_t size = 0;
  std::time_t modified = 0;
};
// The entries of an open folder that match a DOS pattern, in DOS's order; "." and ".." are
// listed below a drive's root, as DOS lists them. Hidden host names are left out by the
// wildcard matching. A link is listed as what it names when that is inside the mapped drives,
// as the link itself when it leads out of them, and not at all when it names nothing.
std::vector<Entry> entriesMatching(const OpenFolder& folder, std::string_view pattern,
                                   bool withFolders, bool belowRoot);
// The new name that a REN or COPY pattern gives an old name: "?" keeps the old character in
// its place, "*" keeps the rest of the old part, for the base and the extension apart.
std::string applyNamePattern(std::string_view pattern, std::string_view old);

// ---- The built-in commands, each given the rest of its line

void deleteCommand(std::string_view rest);           // filebuiltins.cpp
void makeDirectoryCommand(std::string_view rest);    // filebuiltins.cpp
void removeDirectoryCommand(std::string_view rest);  // filebuiltins.cpp
void renameCommand(std::string_view rest);           // filebuiltins.cpp
void typeCommand(std::string_view rest);             // filebuiltins.cpp
void changeDirectoryCommand(std::string_view rest);  // filebuiltins.cpp
void directoryCommand(std::string_view rest);        // directory.cpp
void copyCommand(std::string_view rest);             // copy.cpp

// The whole of a file through a channel of the file services, so that the channels' rules and
// errors hold for it as for every other file; nullopt once the failure has been said
// (filebuiltins.cpp).
std::optional<std::string> readThroughChannel(std::string_view shownName,
                                              const std::function<void(int)>& open);

}  // namespace zavo::interpreter
