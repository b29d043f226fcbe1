// The file and program commands of the File and Commands menus. They hand their work to the
// command interpreter or to the file services and report it as done whatever the outcome: what
// the interpreter prints is the user's only answer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/input/keyboard.h"
#include "console/interpreter/interpreter.h"
#include "desktop/windows.h"

namespace zavo {

namespace {

// The prompts share the two bottom text rows, below the desktop's last lines.
void beginPrompt() {
  setTextViewport(29, 30);
  setTextColour(15);
}

std::string askName(const char* prompt) {
  return inputField(prompt, false);
}

// The viewport goes back to the whole screen only after the command line has run, so an error
// raised by the interpreter leaves it on the bottom rows.
void runPromptedCommand(const std::string& commandLine) {
  runCommand(commandLine);
  setTextViewport(1, 30);
}

std::vector<uint8_t> shownPixels() {
  return {Vga.pixels, Vga.pixels + size_t(Vga.width) * Vga.height};
}

// What a program run from the menu printed would be gone with the desktop's redraw the moment
// it ended; when it left anything on the screen, the screen stays until a key. (An empty line is
// the interactive interpreter, whose EXIT has already been read off its screen.)
void runAndKeepItsOutput(const std::string& commandLine) {
  if (commandLine.find_first_not_of(" \t") == std::string::npos) {
    runPromptedCommand(commandLine);
    return;
  }
  const int mode = Vga.mode;
  const std::vector<uint8_t> before = shownPixels();
  runCommand(commandLine);
  const bool printed = Vga.mode != mode || !std::equal(before.begin(), before.end(), Vga.pixels);
  if (printed) {
    if (Vga.cursorColumn != 1) printLine("");
    printText("Press any key to return to ZAVO");
    sleepSeconds(0);
  }
  setTextViewport(1, 30);
}

}  // namespace

void openCommandInterpreter() {
  clearScreen();
  runInteractiveShell();
  redrawDesktop();
  // Set after the redraw: the Status window keeps the previous text until the next one.
  StatusText = "You Ran a DOS Shell";
}

void deleteFile() {
  beginPrompt();
  std::string name = askName("File To Delete: ");
  runPromptedCommand("DEL " + name);
  StatusText = "You deleted a file";
}

void runProgram() {
  beginPrompt();
  std::string commandLine = askName("File To Run: ");
  runAndKeepItsOutput(commandLine);
  StatusText = "You Ran a Program";
  redrawDesktop();
}

void makeDirectory() {
  beginPrompt();
  std::string name = askName("Directory Name: ");
  runPromptedCommand("MKDIR " + name);
  StatusText = "You Created a Directory.";
  redrawDesktop();
}

void renameFile() {
  beginPrompt();
  std::string oldName = askName("Old File Name: ") + " ";
  std::string newName = askName("New File Name: ");
  runPromptedCommand("RENAME " + oldName + newName);
  StatusText = "You Renamed A File, the new file name is: " + newName;
}

// Nothing is formatted: every file in the root of drive A: is deleted, without a question.
void formatFloppy() {
  deleteFiles("a:\\*.*");
}

}  // namespace zavo
