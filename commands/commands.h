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
// A colour 0-15 chosen with the arrows and Enter on a palette strip drawn at `top`.
float pickColour(float top);

// The screen saver and the manual pages.
void runScreenSaver();
void lookUpManualPage();

}  // namespace zavo
