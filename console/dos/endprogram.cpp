// The end of the program: every channel closed, then out through ProgramEnd so that whoever
// runs the program (main, or a test) decides what ending means.
#include "console/dos/files.h"
#include "console/error.h"
#include "console/services.h"
#include "console/stop.h"

namespace zavo {

void endProgram() {
  closeAllFiles();
  throw ProgramEnd{kEndedItself};
}

void endIfStopRequested() {
  const int signal = stopSignal();
  if (signal == 0) return;
  closeAllFiles();
  throw ProgramEnd{kSignalStatusBase + signal};
}

void endProgramRefusingPicture(const std::string& why) {
  closeAllFiles();
  throw ProgramEnd{kPictureRefused, why};
}

}  // namespace zavo
