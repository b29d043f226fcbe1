// Host programs for the command interpreter: found as a shell finds them, never through a host
// shell. They run on the console's terminal (console/terminal/session.cpp).
#include "console/interpreter/hostprogram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "console/ascii.h"
#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/error.h"
#include "console/terminal/session.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

bool isProgramFile(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<fs::path> findHostProgram(std::string_view name) {
  if (name.empty() || !hostProgramsAvailable() || !backend().runsHostPrograms())
    return std::nullopt;
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    try {
      fs::path path = resolveDosName(name);
      if (isProgramFile(path)) return path;
    } catch (const RuntimeError&) {
    }
    return std::nullopt;
  }
  const char* searchPath = std::getenv("PATH");
  const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& candidate : {std::string(name), asciiLowerCase(name)}) {
    size_t start = 0;
    for (;;) {
      size_t stop = folders.find(':', start);
      std::string folder = folders.substr(start, stop == std::string::npos ? stop : stop - start);
      // An empty entry is the current folder, as for a shell.
      fs::path path = fs::path(folder.empty() ? "." : folder) / candidate;
      if (isProgramFile(path)) return path;
      if (stop == std::string::npos) break;
      start = stop + 1;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> findCommandInterpreter(std::string_view comspec) {
  if (!hostProgramsAvailable() || !backend().runsHostPrograms()) return std::nullopt;
  if (!comspec.empty() && comspec.front() == '/') {
    fs::path path(comspec);
    if (isProgramFile(path)) return path;
    return std::nullopt;
  }
  return findHostProgram(comspec);
}

void showHostText(std::string_view bytes) {
  std::string run;
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      printLine(run);
      run.clear();
    } else if (c == '\t') {
      printText(run);
      run.clear();
      int column = Vga.cursorColumn;
      printText(std::string(size_t(8 - (column - 1) % 8), ' '));
    } else {
      run += c;
    }
  }
  printText(run);
}

}  // namespace zavo
