// The desktop commands behind the menu entries.
#pragma once

namespace zavo {

// File and program commands.
void openCommandInterpreter();
void deleteFile();
void runProgram();
void makeDirectory();
void renameFile();
void formatFloppy();

// The colour scheme dialog.
void changeColourScheme();
float pickColour();
extern float pickerTop;

// The screen saver and the manual pages.
void runScreenSaver();
void lookUpManualPage();

}  // namespace zavo
