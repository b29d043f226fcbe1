// The keyboard buffer and the keyboard services: pollKey, sleepSeconds and the line editor.
//
// Keys are PC key texts: one character for an ordinary key (Enter 13, Esc 27, Backspace 8,
// Tab 9), two characters for an extended key, the first 0 and the second the scan code
// (72 up, 80 down, 75 left, 77 right, 71 Home, 79 End, 73 PgUp, 81 PgDn, 82 Ins, 83 Del,
// 59-68 F1-F10, 133-134 F11-F12; 167 Shift+PgUp and 168 Shift+PgDn, codes no PC gives, which
// page through the terminal's history).
#pragma once

#include <string>
#include <string_view>

namespace zavo {

// The buffer holds 15 keys, as a PC's does; a key typed into a full buffer is lost.
constexpr int kKeyBufferSize = 15;
// A paste is longer than any buffer: it waits whole, however long, and its keys enter the
// buffer as it empties, so that none is lost however slowly the program reads. Keys typed
// while a paste is still entering wait behind it, in the order they came, this many at most
// (what comes beyond is dropped); Ctrl+Break is never kept waiting: it drops what is left of
// the pastes and goes ahead of the keys waiting.
constexpr size_t kPasteQueueSize = 64 * 1024;

// The scan codes of Shift+PgUp and Shift+PgDn: past the last a PC gives (166), so that a program
// never takes them for PgUp and PgDn.
constexpr int kShiftPageUp = 167;
constexpr int kShiftPageDown = 168;

// Backends put keys here. Returns false when the buffer was full and the key is lost.
bool pushKey(std::string_view key);
// Text the user pasted (UTF-8), as it may be typed: line ends (CR LF, CR or LF) as one CR, tabs
// kept, every other control character (C0, DEL and the C1 controls U+0080-U+009F) and whatever
// is not well-formed UTF-8 dropped. A paste never types a control key.
std::string pasteableText(std::string_view text);
// Text the user pasted, typed: each character of pasteableText a key. Where the console reads
// keys (the interpreter's prompt, the desktop's prompts, the Scripter's INPUT) a line end is
// Enter, a tab Tab, and a character of code page 437 itself, but for the symbols the PC shows
// for the control codes (1-31, 127: the arrow of Esc, the note of Enter), which are not typed,
// as no character the PC lacks is. A host program gets every character as its text.
void pasteText(std::string_view text);
// The PC keys a pasted text types where the console reads keys.
std::string pastedKeys(std::string_view text);
// A key that reached the buffer once already and is given back (typed while a host program ran,
// never read by it): into the buffer again, but not told to the watch a second time, so that a
// recording holds each key once, where it was first typed.
bool returnKey(std::string_view key);
bool keyWaiting();
void clearKeyBuffer();

// Key texts of the extended keys.
std::string extendedKey(int scanCode);

// Empty when no key waits, else the oldest key, taken out of the buffer. Each call is a poll.
std::string pollKey();
// The same for the terminal of host programs, with the pasted characters that type no PC key
// too: `pasted` says the key came from a paste (the terminal sends pastes as text, in brackets
// for the programs that ask), and `text` is then the pasted character (UTF-8), `key` its PC key
// or empty.
struct PolledKey {
  std::string key;
  bool pasted = false;
  std::string text;
};
PolledKey pollKeyAndOrigin();
// Whether the next key in the buffer is a pasted one (no poll).
bool pastedKeyNext();

// Waits n seconds or until a key is pressed; n <= 0 waits for a key. The key that ends the
// wait is taken out of the buffer, so it never turns up later as the start of an answer.
void sleepSeconds(float seconds);

// The line editor: prints the prompt, then "? " when questionMark, echoes what is typed,
// Backspace edits, Enter ends (with a line end). Leading and trailing blanks are dropped; a
// comma outside double quotes prints "Redo from start" and asks again; an answer in double
// quotes gives the text inside them.
std::string inputField(std::string_view prompt, bool questionMark);

// The line editor alone, for the command interpreter: echoes what is typed, Backspace edits,
// Enter ends (with a line end); the line comes back as typed, nothing trimmed.
std::string readConsoleLine();

}  // namespace zavo
