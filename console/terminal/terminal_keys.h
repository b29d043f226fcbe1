// The PC keys of the keyboard buffer as a terminal's keys.
#pragma once

#include <vterm_keycodes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// One key as the terminal takes it: a named key, a character (Unicode), or bytes sent as they
// are (the control characters).
struct TerminalKeyPress {
  VTermKey key = VTERM_KEY_NONE;
  uint32_t character = 0;
  VTermModifier modifiers = VTERM_MOD_NONE;
  std::string bytes;
};

// Enter, Backspace, Tab, Esc, the cursor block, F1-F12, Ctrl with a letter (the control
// characters 1-26, which the line discipline reads: Ctrl+C interrupts, Ctrl+D ends input),
// Alt with a letter, Shift+Tab and Ctrl with the cursor keys; a character of code page 437 as
// its Unicode character. Nothing for keys a terminal has none for (Ctrl+Break among them: it is
// not a character but the interpreter's own stop).
std::optional<TerminalKeyPress> terminalKeyOf(std::string_view pcKey);

// Bytes a terminal sent, as the PC keys that would send them: characters (UTF-8) in code page
// 437, Enter for CR or LF, Backspace for DEL, control characters as they are; escape sequences
// and characters the PC does not have give nothing.
std::vector<std::string> pcKeysOfTerminalInput(std::string_view bytes);

// The key text of Ctrl+Break in the keyboard buffer, as the PC's BIOS puts it: two zeros.
std::string ctrlBreakKey();

}  // namespace zavo
