#include "console/backends/web/web_keys.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/input/codepage437.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace {

// The keys that give no text, by the names the browser gives them.
std::string namedKey(std::string_view key) {
  static const std::pair<std::string_view, int> kExtended[] = {
      {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77},
      {"Home", 71},    {"End", 79},       {"PageUp", 73},    {"PageDown", 81},
      {"Insert", 82},  {"Delete", 83},    {"F11", 133},      {"F12", 134},
  };
  if (key == "Enter") return "\r";
  if (key == "Escape") return "\x1b";
  if (key == "Backspace") return "\b";
  if (key == "Tab") return "\t";
  for (const auto& [name, code] : kExtended) {
    if (key == name) return extendedKey(code);
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return {};
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 10) return extendedKey(58 + number);
  }
  return {};
}

// One character of text (a single code point in UTF-8), as the browser gives typed keys.
bool isOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

std::string pcKeyOfBrowserKey(std::string_view key, bool ctrl, bool alt, bool meta) {
  if (meta) return {};
  if (!isOneCharacter(key)) return namedKey(key);
  // Ctrl with a letter gives the control codes 1-26; Ctrl with Alt is AltGr, which types.
  if (ctrl && !alt) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 1));
    return {};
  }
  return utf8ToCodePage437(key);
}

int desktopCoordinate(double fraction, int size) {
  if (!(fraction > 0)) return 0;  // also not-a-number
  const double at = std::floor(fraction * size);
  return static_cast<int>(std::min(at, static_cast<double>(size - 1)));
}

}  // namespace zavo
