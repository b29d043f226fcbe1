// The built-in commands over single names: DEL, MD, RD, REN, TYPE and CD. They hand names only
// to the file services, and say what DOS said when a name does not do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "console/ascii.h"
#include "console/display/text.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/interpreter/hostprogram.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

namespace {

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

}  // namespace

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
    // In the folder's descriptor, so that the folder made is where the name led.
    const HostEntry entry = resolveDosEntry(parameters.names[0], LastLink::keep);
    if (::mkdirat(entry.folder.fd.get(), entry.name.c_str(), 0777) != 0)
      say("Unable to create directory");
  } catch (const RuntimeError& error) {
    say(error.number() == kDiskNotReady ? dosMessage(kDiskNotReady) : "Unable to create directory");
  }
}

namespace {

void sayInvalidPath() {
  say("Invalid path, not directory,");
  say("or directory not empty");
}

}  // namespace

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
    } else {
      // The last folder is removed from the one above it: a link there is no folder to remove.
      const std::string last = place.folders.back();
      place.folders.pop_back();
      if (::unlinkat(place.open().fd.get(), last.c_str(), AT_REMOVEDIR) != 0) sayInvalidPath();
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
  const OpenFolder folder = place.open();
  const int fd = folder.fd.get();
  bool failed = false;
  std::vector<Entry> matches = entriesMatching(folder, place.last, false, false);
  if (matches.empty()) failed = true;
  for (const Entry& match : matches) {
    std::string target = applyNamePattern(newPattern, match.name);
    std::optional<FoundEntry> existing = findEntry(fd, target);
    // Only a change of case may meet the old name itself.
    if (target.empty() || target == "." || (existing && existing->name != match.name) ||
        ::renameat(fd, match.name.c_str(), fd, target.c_str()) != 0)
      failed = true;
  }
  if (failed) say("Duplicate file name or file not found");
}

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

}  // namespace zavo::interpreter
