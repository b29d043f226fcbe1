// COPY: files to a folder, to a name pattern, or joined into one file, every byte through the
// file channels.
#include <unistd.h>

#include <system_error>

#include "console/ascii.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

namespace fs = std::filesystem;

namespace {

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

}  // namespace zavo::interpreter
