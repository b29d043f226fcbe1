// COPY: files to a folder, to a name pattern, or joined into one file, every byte through the
// file channels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/ascii.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

namespace {

// A copy's source, in binary so that every byte goes over, Ctrl-Z included.
std::optional<std::string> readSource(const Place& folder, const Entry& entry) {
  return readThroughChannel(entry.name, [&](int channel) {
    openFoundFile(folder.drive, folder.folders, entry.name, FileMode::binary, channel);
  });
}

// A target left part-written goes, from its folder's descriptor (a link is removed itself).
void removeEntry(const Place& folder, const std::string& name) {
  try {
    const HostEntry entry = followLinks(folder.open(), name);
    ::unlinkat(entry.folder.fd.get(), entry.name.c_str(), 0);
  } catch (const RuntimeError&) {
    // Nothing to remove where the name no longer leads inside the drives.
  }
}

// Whether two entries are one file, links followed inside the drives.
bool sameFile(const Place& a, const std::string& aName, const Place& b, const std::string& bName) {
  try {
    const HostEntry first = followLinks(a.open(), aName);
    const HostEntry second = followLinks(b.open(), bName);
    struct stat one {
    }, two{};
    return ::fstatat(first.folder.fd.get(), first.name.c_str(), &one, 0) == 0 &&
           ::fstatat(second.folder.fd.get(), second.name.c_str(), &two, 0) == 0 &&
           one.st_dev == two.st_dev && one.st_ino == two.st_ino;
  } catch (const RuntimeError&) {
    return false;
  }
}

// A copy's target, written through an output channel, which refuses a file that a channel
// holds open. A target that could not be written whole is removed, as DOS removes it.
bool writeTarget(const Place& folder, const std::string& name, std::string_view bytes) {
  const int channel = freeChannel();
  try {
    openFoundFile(folder.drive, folder.folders, name, FileMode::output, channel);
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
    removeEntry(folder, name);
    say(dosMessage(error.number()));
    return false;
  }
}

}  // namespace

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
  std::vector<Entry> sources = entriesMatching(from.open(), from.last, false, false);
  if (sources.empty()) {
    say(readFailure(source, kFileNotFound));
    say(fileCount("%9zu file(s) copied", 0));
    return;
  }

  // Where the copies go: a folder (the current one when none is named), a name pattern, or
  // one file that takes every source in turn.
  std::string target = parameters.names.size() > 1 ? parameters.names[1] : ".";
  Place toFolder;
  std::string toPattern = "*.*";
  bool joinIntoOne = false;
  if (namesFolder(target)) {
    toFolder = folderPlace(target);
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
    toFolder = to;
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
      if (auto bytes = readSource(from, entry)) joined += *bytes;
    }
    std::optional<FoundEntry> existing = findEntry(toFolder.open().fd.get(), toPattern);
    if (writeTarget(toFolder, existing ? existing->name : toPattern, joined)) copied = 1;
    say(fileCount("%9zu file(s) copied", copied));
    return;
  }
  for (const Entry& entry : sources) {
    std::string name = applyNamePattern(toPattern, entry.name);
    std::optional<FoundEntry> existing = findEntry(toFolder.open().fd.get(), name);
    const std::string to = existing ? existing->name : name;
    if (sameFile(from, entry.name, toFolder, to)) {
      say("File cannot be copied onto itself");
      continue;
    }
    if (several) say(asciiUpperCase(entry.name));
    std::optional<std::string> bytes = readSource(from, entry);
    if (bytes && writeTarget(toFolder, to, *bytes)) ++copied;
  }
  say(fileCount("%9zu file(s) copied", copied));
}

}  // namespace zavo::interpreter
