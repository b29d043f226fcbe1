// Start-up, the main loop and the error recovery.
#include "shell/program.h"

#include "commands/colourfile.h"
#include "commands/commands.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/transcript.h"
#include "gif/gif.h"
#include "shell/font.h"
#include "shell/menus.h"
#include "shell/windows.h"

namespace zavo {

std::string StatusText;
MouseStateRecord MouseState;
ShellSettings Settings;
PointerHandlers MainLoopHandlers{hitTestWindows, dispatchClick};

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

// Whether start-up came as far as the desktop. An error before it (a damaged splash picture)
// leaves no captured font and no windows, so the recovery has to make them.
bool DesktopStarted = false;

void startUp() {
  fillHotZoneTable();
  resetWindowTable();
  resetCapturedFont();
  StatusText = "This Window Will Contain ZAVO's current status";
  setScreenMode(12);
  showGifPicture("zavo.gif");
  setCursor(12, 13);
  setTextColour(7);
  printLine("Starting...");
  sleepSeconds(3);
  DesktopStarted = true;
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
  if (DesktopStarted) {
    redrawDesktop();
  } else {
    DesktopStarted = true;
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
  throw ProgramEnd{1};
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
      int16_t movement = 2;
      MainLoopHandlers.windows(movement, MouseState.x, MouseState.y);
    }
    if (reading.buttons == MouseState.lastButtons) continue;
    MouseState.lastButtons = static_cast<int16_t>(reading.buttons);
    if (reading.buttons == 1) {
      mouseHide();
      int16_t press = 0;
      MainLoopHandlers.windows(press, MouseState.x, MouseState.y);
      mouseShow();
    } else if (reading.buttons == 0) {
      mouseHide();
      MainLoopHandlers.click(MouseState.x, MouseState.y);
      int16_t release = 1;
      MainLoopHandlers.windows(release, MouseState.x, MouseState.y);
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
    return end.status;
  }
}

void resetProgramState() {
  resetVga();
  resetPacing();
  clearKeyBuffer();
  Mouse = MouseDriver{0, 0, 0, -1};
  resetTranscript();
  closeAllFiles();
  resetRandom();
  resetMusic();
  resetDrives();
  StatusText.clear();
  MouseState = MouseStateRecord{};
  DesktopStarted = false;
  MainLoopHandlers = {hitTestWindows, dispatchClick};
  resetCapturedFont();
  resetWindowTable();
  resetMenus();
  resetColourScheme();
  pickerTop = 0;
}

}  // namespace zavo
