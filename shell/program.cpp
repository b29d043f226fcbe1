// Start-up, the main loop and the error recovery.
#include "shell/program.h"

#include <cstdio>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/machine.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/transcript.h"
#include "desktop/font.h"
#include "desktop/menubar.h"
#include "desktop/windows.h"
#include "gif/gif.h"
#include "shell/menus.h"
#include "shell/state.h"

namespace zavo {

MachinePart<ShellState> ShellPart{"shell", MachineLayer::shell};
ShellHooksRecord ShellHooks;
constexpr PointerHandlers kStandardPointerHandlers{hitTestWindows, dispatchClick};

void createDesktop() {
  setScreenMode(12);
  captureFont();
  // Through the text mode and back: the palette returns to its start values.
  setScreenMode(0);
  setScreenMode(12);
  createWindow(105, 105, 400, 200, 0);
  createWindow(100, 100, 400, 200, 1);
}

namespace {

void startUp() {
  fillHotZoneTable();
  WindowTable = {};
  CapturedFont = {};
  StatusText = "This Window Will Contain ZAVO's current status";
  setScreenMode(12);
  showGifPicture("zavo.gif");
  setCursor(12, 13);
  setTextColour(7);
  printLine("Starting...");
  sleepSeconds(3);
  Shell.desktopStarted = true;
  createDesktop();
}

void recoverFromError() {
  clearScreen(2);
  setTextColour(4);
  printLine("ZAVO Has Encountered An Error");
  setTextColour(15);
  printLine("Sorry, Please report this bug to: " + Settings.contact);
  printLine("");
  setTextColour(9);
  printLine("Press Any Key To Return To The Gui");
  StatusText =
      "ZAVO Encountered An Error, but was salvaged. This was probably caused by you trying to "
      "format a disk when there is not disk in your drive.";
  sleepSeconds(0);
  // A picture cut short leaves its channel open; the redraw reads the colour file on that
  // channel, which would turn the salvaged error into a fatal "File already open".
  closeAllFiles();
  if (Shell.desktopStarted) {
    redrawDesktop();
  } else {
    Shell.desktopStarted = true;
    createDesktop();
  }
}

// An error while trapping is disarmed: the report, a key, and the end of the program.
[[noreturn]] void fatalReport(const RuntimeError& error) {
  printLine("");
  printLine(error.what());
  printLine("in module ZAVO at address " + error.where());
  printLine("Hit any key to return to system");
  try {
    sleepSeconds(0);
  } catch (const ProgramEnd&) {
    // A headless run whose events ran out here still ends as a fatal error.
  }
  closeAllFiles();
  throw ProgramEnd{kFatalError};
}

}  // namespace

void mainLoop() {
  mouseReset();
  mouseShow();
  drawMenuBar();
  for (;;) {
    const MouseReading reading = mouseRead();
    MouseState.previousX = MouseState.x;
    MouseState.previousY = MouseState.y;
    MouseState.x = static_cast<int16_t>(reading.x);
    MouseState.y = static_cast<int16_t>(reading.y);
    if (MouseState.x != MouseState.previousX || MouseState.y != MouseState.previousY) {
      MainLoopHandlers.windows(PointerAction::movement, MouseState.x, MouseState.y);
    }
    if (reading.buttons == MouseState.lastButtons) continue;
    MouseState.lastButtons = static_cast<int16_t>(reading.buttons);
    if (reading.buttons == 1) {
      mouseHide();
      MainLoopHandlers.windows(PointerAction::press, MouseState.x, MouseState.y);
      mouseShow();
    } else if (reading.buttons == 0) {
      mouseHide();
      MainLoopHandlers.click(MouseState.x, MouseState.y);
      MainLoopHandlers.windows(PointerAction::release, MouseState.x, MouseState.y);
      mouseShow();
    }
  }
}

void startProgram() {
  try {
    startUp();
    mainLoop();
  } catch (const RuntimeError&) {
    // The error trapping: armed from the first line of start-up, so the first error of a run
    // always lands here and is salvaged.
  }
  // The error is never resumed: recovery, then the main loop from its start, unarmed, so that
  // the next error is fatal.
  try {
    recoverFromError();
    mainLoop();
  } catch (const RuntimeError& error) {
    fatalReport(error);
  }
}

int runZavo() {
  try {
    startProgram();
  } catch (const ProgramEnd& end) {
    if (!end.why.empty()) std::fprintf(stderr, "zavo: %s\n", end.why.c_str());
    return end.status;
  }
}

void resetProgramState() {
  resetMachine();
}

}  // namespace zavo
