// DIR: the entries of a folder in DOS's columns, with the bytes they take and the bytes free.
#include <sys/statvfs.h>

#include <cstdio>
#include <ctime>

#include "console/ascii.h"
#include "console/dos/dosnames.h"
#include "console/error.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

namespace {

bool fitsDosFields(std::string_view base, std::string_view ext) {
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
         base.find_first_of(". ") == std::string_view::npos &&
         ext.find(' ') == std::string_view::npos;
}

}  // namespace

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
  const OpenFolder folder = place.open();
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
  uintmax_t free = ::fstatvfs(folder.fd.get(), &space) == 0
                       ? uintmax_t(space.f_bavail) * uintmax_t(space.f_frsize)
                       : 0;
  std::snprintf(line, sizeof line, "%32s bytes free", grouped(free).c_str());
  say(line);
}

}  // namespace zavo::interpreter
