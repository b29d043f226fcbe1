#include "console/backends/web/web_keys.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/input/codepage437.h"
#include "console/input/keynames.h"

namespace zavo {

namespace {

// The keys that give no text, by the browser's names, as the events file names them.
const char* eventsNameOf(std::string_view key) {
  static const std::pair<std::string_view, const char*> kNames[] = {
      {"Enter", "enter"},    {"Escape", "esc"},       {"Backspace", "backspace"},
      {"Tab", "tab"},        {"ArrowUp", "up"},       {"ArrowDown", "down"},
      {"ArrowLeft", "left"}, {"ArrowRight", "right"}, {"Home", "home"},
      {"End", "end"},        {"PageUp", "pgup"},      {"PageDown", "pgdn"},
      {"Insert", "ins"},     {"Delete", "del"},
  };
  for (const auto& [browser, events] : kNames) {
    if (key == browser) return events;
  }
  return nullptr;
}

// F1 to F11 as their number; 0 for any other key (F12 is the screenshot key).
int functionNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int number = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number >= 1 && number <= 11 ? number : 0;
}

// One character of text (a single code point in UTF-8), as the browser gives typed keys.
bool isOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  return key.size() == length;
}

// The character on the key cap, in lower case, as the window's host names a key: the letter or
// digit of the key's place on the keyboard, else the ASCII character it types; 0 for others.
char keyCap(std::string_view key, std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5];
  if (key.size() == 1 && key[0] > 32 && key[0] < 127) {
    const char c = key[0];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return 0;
}

}  // namespace

std::string pcKeyOfBrowserKey(std::string_view key, std::string_view code,
                              const BrowserModifiers& held) {
  if (held.meta) return {};
  const KeyModifier modifier = held.ctrl    ? KeyModifier::ctrl
                               : held.alt   ? KeyModifier::alt
                               : held.shift ? KeyModifier::shift
                                            : KeyModifier::none;
  if (const char* name = eventsNameOf(key)) {
    static const char* const kPrefix[] = {"", "shift+", "ctrl+", "alt+"};
    return keyTextOfName(std::string(kPrefix[static_cast<int>(modifier)]) + name).value_or("");
  }
  if (const int number = functionNumber(key)) return functionKey(number, modifier);
  if (!isOneCharacter(key)) return {};
  if (modifier == KeyModifier::ctrl && !held.alt) {
    const char cap = keyCap(key, code);
    return cap ? modifiedCharacterKey(cap, modifier) : std::string();
  }
  if (modifier == KeyModifier::alt) {
    if (const char cap = keyCap(key, code)) return modifiedCharacterKey(cap, modifier);
  }
  return utf8ToCodePage437(key);
}

HostKey hostKeyOfBrowserKey(std::string_view key, std::string_view code) {
  if (key == "F12") return HostKey::f12;
  if (key == "Enter") return HostKey::enter;
  if (key == "Pause") return HostKey::pause;
  if (key == "Insert") return HostKey::insert;
  if (code == "KeyV" || key == "v" || key == "V") return HostKey::v;
  return HostKey::other;
}

int desktopCoordinate(double fraction, int size) {
  if (!(fraction > 0)) return 0;  // also not-a-number
  const double at = std::floor(fraction * size);
  return static_cast<int>(std::min(at, static_cast<double>(size - 1)));
}

}  // namespace zavo
