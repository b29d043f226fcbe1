// The one place that knows every device of the machine: each keeps its state in its own record
// and puts it back as a whole.
#include "console/machine.h"

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/files.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/input/pagekeys.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/stop.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/transcript.h"

namespace zavo {

void resetMachine() {
  resetVga();
  resetPacing();
  clearKeyBuffer();
  Mouse = {};
  resetTranscript();
  closeAllFiles();
  resetRandom();
  resetMusic();
  resetDrives();
  resetStop();
  resetScrollback();
  resetSelection();
  PageKeys = {};
  ScrollWatch = {};
}

}  // namespace zavo
