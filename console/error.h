// Runtime errors and the end of the program.
//
// The operations of console/ raise RuntimeError, and so do the parts above it that check what
// they are given as the machine would (a damaged picture, a script's bad argument, a full window
// table); nothing catches it except the error recovery of the shell. endProgram() unwinds with
// ProgramEnd so that a whole program can run inside a test and be ended there.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

#include "console/exitstatus.h"

namespace zavo {

// The BASIC error numbers the system can raise.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDuplicateDefinition = 10,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message that goes with an error number ("File not found" for 53); "Unprintable error"
// for a number without one.
const char* errorMessage(int number);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number, std::string where = {});
  int number() const { return number_; }
  // The place that raised it ("files.cpp:120"), for the fatal report's address line.
  const std::string& where() const { return where_; }

 private:
  int number_;
  std::string where_;
};

[[noreturn]] void raiseError(int number,
                             std::source_location where = std::source_location::current());

// Thrown by endProgram() and by the end of a headless run; status is the process exit status
// (an ExitStatus, kSignalStatusBase + N, or the status a recording ended with), and `why`,
// where the end has a reason the user should read outside the screen, says it.
struct ProgramEnd {
  int status;
  std::string why;
};

}  // namespace zavo
