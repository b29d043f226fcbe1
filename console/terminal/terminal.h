// The console as the terminal of host programs: what they print goes through a terminal
// emulation and is drawn into the text cells of the screen (its font, the 16 colours of its
// palette); the keys typed become the bytes a terminal sends.
//
// The terminal covers the text grid of the current mode (80x30 in mode 12). What the screen
// showed before stays in every cell the program has not drawn, as on a PC whose programs write
// over whatever is there, and scrolls with the rest. One terminal is open at a time.
#pragma once

#include <functional>
#include <string_view>

namespace zavo {

// What the programs are told the terminal is (TERM): the emulation answers as that terminal does
// and takes its 256-colour and true-colour requests (drawn in the nearest palette colour).
inline constexpr char kTerminalType[] = "xterm-256color";

// Where the terminal's bytes for the program go as they come: the keys typed and its answers to
// the program's questions.
using ToProgram = std::function<void(std::string_view bytes)>;

// Opens the terminal on the current mode's text grid, its cursor at the console's cursor, its
// default colours the console's text colours; what it sends goes to `toProgram` (nowhere when
// none is given), but for its answers to what the program printed, which go to `answers` when
// one is given.
void openTerminal(ToProgram toProgram = {}, ToProgram answers = {});
// The program has ended: the cursor mark goes, what the program left stays on the screen, and
// the console's cursor is where the terminal's was, for the interpreter's next output.
void closeTerminal();
// The column (from 0) of the open terminal's cursor.
int terminalCursorColumn();
int terminalRows();
int terminalColumns();

// Bytes the program printed: drawn, and written to the transcript (its CR LF line ends as "\n").
void terminalOutput(std::string_view bytes);
// The same in two steps, for a program that prints faster than the screen is shown: the bytes
// go through the emulation and the transcript, and what they changed is drawn once, later.
void feedTerminal(std::string_view bytes);
void drawTerminal();
// Text that blinks is drawn shown or hidden as the run's clock says; called as the program runs,
// it draws only when the phase has changed and blinking text is on the screen.
void blinkTerminal();
// A PC key (keyboard.h's key texts) typed at the terminal: what a terminal sends for it goes to
// the program. Keys a terminal has nothing for send nothing. It ends a paste being sent.
void terminalKey(std::string_view pcKey);
// Pasted text (UTF-8) goes to the program as it is, without the control characters but tab and
// CR (a paste never types a control key), in brackets (ESC [200~ ... ESC [201~) when the
// program asked for them (mode 2004); the paste ends at the next key typed, or at
// terminalPasteEnded.
void terminalPaste(std::string_view text);
void terminalPasteEnded();
// Whether the program asked for mouse reports (modes 1000, 1002, 1003; 1006 for their SGR
// form). While the terminal is open it hears the mouse driver: a program that asked gets the
// clicks, drags and wheel over its cells; otherwise (and with Shift) the left button selects
// text (selection.h).
bool terminalWantsMouse();
// Whether the wheel, on the alternate screen of a program that did not ask for the mouse, sends
// the cursor keys up and down (kWheelLines a step), as the host's terminals do; on unless set
// off.
void setAlternateScroll(bool on);
// Whether the open terminal lays floods of plain text out itself (flood.h), on when it opens;
// off, the emulation reads every byte, the same in the end.
void setTerminalFloods(bool on);

}  // namespace zavo
