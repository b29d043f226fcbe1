#include "console/terminal/terminal_keys.h"

#include "console/input/codepage437.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace {

TerminalKeyPress named(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) {
  TerminalKeyPress press;
  press.key = key;
  press.modifiers = modifiers;
  return press;
}

TerminalKeyPress character(uint32_t c, VTermModifier modifiers = VTERM_MOD_NONE) {
  TerminalKeyPress press;
  press.character = c;
  press.modifiers = modifiers;
  return press;
}

// Alt with a letter gives the letter's scan code and no character: the rows of the keyboard.
std::optional<char> altLetter(int scanCode) {
  static constexpr char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (scanCode < 16 || scanCode > 50) return std::nullopt;
  const char letter = kRows[scanCode - 16];
  if (letter == 0) return std::nullopt;
  return letter;
}

std::optional<TerminalKeyPress> extendedKeyOf(int scanCode) {
  switch (scanCode) {
    case 72:
      return named(VTERM_KEY_UP);
    case 80:
      return named(VTERM_KEY_DOWN);
    case 75:
      return named(VTERM_KEY_LEFT);
    case 77:
      return named(VTERM_KEY_RIGHT);
    case 71:
      return named(VTERM_KEY_HOME);
    case 79:
      return named(VTERM_KEY_END);
    case 73:
      return named(VTERM_KEY_PAGEUP);
    case 81:
      return named(VTERM_KEY_PAGEDOWN);
    case 82:
      return named(VTERM_KEY_INS);
    case 83:
      return named(VTERM_KEY_DEL);
    case 133:
      return named(VTermKey(VTERM_KEY_FUNCTION(11)));
    case 134:
      return named(VTermKey(VTERM_KEY_FUNCTION(12)));
    case 15:
      return named(VTERM_KEY_TAB, VTERM_MOD_SHIFT);
    case 141:
      return named(VTERM_KEY_UP, VTERM_MOD_CTRL);
    case 145:
      return named(VTERM_KEY_DOWN, VTERM_MOD_CTRL);
    case 115:
      return named(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
    case 116:
      return named(VTERM_KEY_RIGHT, VTERM_MOD_CTRL);
    case 119:
      return named(VTERM_KEY_HOME, VTERM_MOD_CTRL);
    case 117:
      return named(VTERM_KEY_END, VTERM_MOD_CTRL);
    default:
      break;
  }
  if (scanCode >= 59 && scanCode <= 68) return named(VTermKey(VTERM_KEY_FUNCTION(scanCode - 58)));
  if (auto letter = altLetter(scanCode)) return character(uint32_t(*letter), VTERM_MOD_ALT);
  if (scanCode >= 120 && scanCode <= 129)  // Alt with a digit
    return character(uint32_t(scanCode == 129 ? '0' : '1' + (scanCode - 120)), VTERM_MOD_ALT);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> pcKeysOfTerminalInput(std::string_view bytes) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c == 0x1b) {
      // An escape sequence: ESC, then either a CSI or SS3 form up to its final byte, or one
      // character. A lone ESC at the end is the Esc key.
      if (++i >= bytes.size()) {
        keys.emplace_back("\x1b");
        break;
      }
      const char kind = bytes[i++];
      if (kind == '[') {
        while (i < bytes.size() && (static_cast<uint8_t>(bytes[i]) < 0x40 || bytes[i] == '[')) ++i;
        ++i;
      } else if (kind == 'O') {
        ++i;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      keys.emplace_back("\r");
      ++i;
      continue;
    }
    if (c == 0x7f) {
      keys.emplace_back("\b");
      ++i;
      continue;
    }
    if (c < 0x80) {
      keys.emplace_back(1, static_cast<char>(c));
      ++i;
      continue;
    }
    // A run of UTF-8: the characters the PC has.
    size_t end = i;
    while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x80) ++end;
    for (char code : utf8ToCodePage437(bytes.substr(i, end - i))) keys.emplace_back(1, code);
    i = end;
  }
  return keys;
}

std::string ctrlBreakKey() {
  return extendedKey(0);
}

std::optional<TerminalKeyPress> terminalKeyOf(std::string_view pcKey) {
  if (pcKey.size() == 2 && pcKey[0] == '\0') return extendedKeyOf(static_cast<uint8_t>(pcKey[1]));
  if (pcKey.size() != 1) return std::nullopt;
  uint8_t code = static_cast<uint8_t>(pcKey[0]);
  switch (code) {
    case 13:
      return named(VTERM_KEY_ENTER);
    case 8:
      return named(VTERM_KEY_BACKSPACE);
    case 9:
      return named(VTERM_KEY_TAB);
    case 27:
      return named(VTERM_KEY_ESCAPE);
    default:
      break;
  }
  // Ctrl+Backspace, which the PC gives as 127, is ^H on a terminal (Backspace alone is ^?).
  if (code == 127) code = 8;
  if (code < 32) {
    TerminalKeyPress press;
    press.bytes = std::string(1, static_cast<char>(code));
    return press;
  }
  return character(unicodeOfCodePage437(code));
}

}  // namespace zavo
