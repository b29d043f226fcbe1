// Pending: the desktop commands. Delete each definition as it is written for real.
#include "commands/commands.h"
namespace zavo {
float pickerTop = 0;
void openCommandInterpreter() {}
void deleteFile() {}
void runProgram() {}
void makeDirectory() {}
void renameFile() {}
void formatFloppy() {}
void changeColourScheme() {}
float pickColour() { return 0; }
void runScreenSaver() {}
void lookUpManualPage() {}
}  // namespace zavo
