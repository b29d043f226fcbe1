// The words of a command line and DOS's words back. A line's parameters are separated by
// blanks, tabs, commas, semicolons and equal signs, and a parameter that starts with "/" is a
// switch; what the built-in commands say of a failure is what DOS said of it.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/ascii.h"
#include "console/display/text.h"
#include "console/dos/dosnames_internal.h"
#include "console/error.h"
#include "console/interpreter/interpreter_internal.h"

namespace zavo::interpreter {

void say(std::string_view text) {
  printLine(text);
}

namespace {

bool isDelimiter(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

}  // namespace

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> splitCommandTail(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return words;
    std::string word;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
}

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

std::string refusedName(std::string_view name, std::string_view words) {
  return refusedInFolder(name) ? "Invalid path" : std::string(words);
}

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

std::string grouped(uintmax_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace zavo::interpreter
