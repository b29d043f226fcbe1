// The statuses the zavo process ends with, one list for every end: the command and the page,
// the program's own end, the headless run's, a signal's. The manual page, docs/automation.md
// and --help tell the same list; a test holds them to it.
#pragma once

#include <array>

namespace zavo {

enum ExitStatus : int {
  kEndedItself = 0,     // endProgram, the Exit entry, the window closed
  kFatalError = 1,      // after the fatal error report, or --init could not make its folder
  kEventsRanOut = 2,    // a headless run's events ran out while the program still ran
  kOutputFailed = 3,    // an output asked for could not be made or is not whole
  kPictureRefused = 4,  // the program ended itself over a picture it cannot show
  kUsageError = 64,     // a bad command line, config file or events file, before the run
  kInternalError = 70,  // something of the host zavo did not expect
  // Signal N ended the run: kSignalStatusBase + N, as shells report a death by it.
  kSignalStatusBase = 128,
};

// What each status means, in the words every table of them uses ("128 + N" for the signals).
struct ExitStatusMeaning {
  ExitStatus status;
  const char* shown;  // the status as the tables write it
  const char* when;
};
inline constexpr std::array<ExitStatusMeaning, 8> kExitStatusMeanings{{
    {kEndedItself, "0", "ended by itself"},
    {kFatalError, "1", "fatal error report"},
    {kEventsRanOut, "2", "events ran out"},
    {kOutputFailed, "3", "could not be written"},
    {kPictureRefused, "4", "over a picture it cannot show"},
    {kUsageError, "64", "bad command line, config file or events file"},
    {kInternalError, "70", "of the host zavo did not expect"},
    {kSignalStatusBase, "128 + N", "signal N"},
}};

}  // namespace zavo
