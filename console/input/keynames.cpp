/*
 * Translates between key names such as "ctrl+f5" and the key texts the keyboard buffer holds.
 * Named keys come from one table with a text for each modifier; character keys are worked out by
 * rule. Reading a name splits off a modifier and asks one of these two sources, while naming a
 * text searches a reverse map filled from both, so the two directions follow the same data. The
 * table and the map are built at first use and stay unchanged after that.
 */
#include "console/input/keynames.h"

#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "console/input/keyboard.h"

namespace zavo {

namespace {

// A named key and what a PC gives for it alone, with Shift, with Ctrl and with Alt (an
// enhanced keyboard's codes; the cursor block gives the same with Shift as without, but for
// Shift+PgUp and Shift+PgDn, which page the terminal's history and have codes of their own).
struct NamedKey {
  std::string name;
  // An empty text means that this key with this modifier types nothing; keyTextOfName then gives
  // nullopt and the reverse map leaves it out.
  std::array<std::string, 4> texts;  // in the order of KeyModifier
};

std::string ext(int scanCode) {
  return extendedKey(scanCode);
}

// The order counts: when two keys give the same text under one modifier, keyNameOfText names the
// earlier one, and validKeyNames lists the keys as they stand here.
const std::vector<NamedKey>& namedKeys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> k{
        {"enter", {"\r", "\r", "\n", ext(28)}},
        {"esc", {"\x1b", "\x1b", "\x1b", ext(1)}},
        {"backspace", {"\b", "\b", "\x7f", ext(14)}},
        {"tab", {"\t", ext(15), ext(148), ext(165)}},
        {"space", {" ", " ", " ", " "}},
        {"up", {ext(72), ext(72), ext(141), ext(152)}},
        {"down", {ext(80), ext(80), ext(145), ext(160)}},
        {"left", {ext(75), ext(75), ext(115), ext(155)}},
        {"right", {ext(77), ext(77), ext(116), ext(157)}},
        {"home", {ext(71), ext(71), ext(119), ext(151)}},
        {"end", {ext(79), ext(79), ext(117), ext(159)}},
        {"pgup", {ext(73), ext(kShiftPageUp), ext(132), ext(153)}},
        {"pgdn", {ext(81), ext(kShiftPageDown), ext(118), ext(161)}},
        {"ins", {ext(82), ext(82), ext(146), ext(162)}},
        {"del", {ext(83), ext(83), ext(147), ext(163)}},
        // Only with Ctrl does the Pause key give the buffer a key: Ctrl+Break's two zeros.
        {"pause", {"", "", ext(0), ""}},
    };
    for (int f = 1; f <= 12; ++f) {
      NamedKey key{"f" + std::to_string(f), {}};
      for (int m = 0; m < 4; ++m) key.texts[m] = functionKey(f, static_cast<KeyModifier>(m));
      k.push_back(key);
    }
    return k;
  }();
  return keys;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Expects a name already in lower case. A name that is no alias comes back unchanged, so an
// unknown one fails only at the table lookup.
std::string canonicalName(std::string name) {
  static const std::map<std::string, std::string, std::less<>> aliases{
      {"return", "enter"}, {"escape", "esc"}, {"pageup", "pgup"},    {"pagedown", "pgdn"},
      {"insert", "ins"},   {"delete", "del"}, {"bksp", "backspace"}, {"break", "pause"}};
  if (auto found = aliases.find(name); found != aliases.end()) return found->second;
  return name;
}

// Space is left out because it goes by the name "space"; bytes from 128 up count as characters.
bool isKeyCharacter(unsigned char c) {
  return c > 32 && c != 127;
}

}  // namespace

// F1-F10 have consecutive codes under each modifier, F11 and F12 a separate pair. Ctrl+F5 is 94 +
// 5 - 1 = 98, Alt+F12 is 139 + 12 - 11 = 140. Other numbers give an empty text.
std::string functionKey(int number, KeyModifier modifier) {
  if (number < 1 || number > 12) return {};
  if (number <= 10) {
    static constexpr std::array<int, 4> first{59, 84, 94, 104};
    return ext(first[static_cast<int>(modifier)] + number - 1);
  }
  static constexpr std::array<int, 4> f11{133, 135, 137, 139};
  return ext(f11[static_cast<int>(modifier)] + number - 11);
}

// Letters must come in lower case: a capital matches no rule for Shift, Ctrl or Alt and gives an
// empty text, the sign that the combination has no key here.
std::string modifiedCharacterKey(char key, KeyModifier modifier) {
  const unsigned char c = static_cast<unsigned char>(key);
  const bool letter = c >= 'a' && c <= 'z';
  switch (modifier) {
    case KeyModifier::none:
      return std::string(1, key);
    case KeyModifier::shift:
      // What Shift gives on a symbol depends on the keyboard's layout; only letters are sure.
      if (letter) return std::string(1, static_cast<char>(c - 'a' + 'A'));
      return {};
    case KeyModifier::ctrl:
      // Ctrl+C gives 3. Some results equal a named key's text: Ctrl+M is 13, the same as Enter.
      if (letter) return std::string(1, static_cast<char>(c - 'a' + 1));
      switch (c) {
        case '[':
          return "\x1b";
        case '\\':
          return "\x1c";
        case ']':
          return "\x1d";
        case '6':
          return "\x1e";
        case '-':
          return "\x1f";
        case '2':
          return ext(3);
        default:
          return {};
      }
    case KeyModifier::alt: {
      // Alt with a letter gives the letter key's scan code, by its place on the keyboard.
      static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
      static constexpr int rowStart[] = {16, 30, 44};
      for (int r = 0; r < 3; ++r) {
        // The codes run on along a row: Alt+S is at index 1 of the second row, so 30 + 1 = 31.
        if (size_t at = rows[r].find(static_cast<char>(c)); at != std::string_view::npos) {
          return ext(rowStart[r] + static_cast<int>(at));
        }
      }
      if (c >= '1' && c <= '9') return ext(120 + (c - '1'));
      if (c == '0') return ext(129);
      if (c == '-') return ext(130);
      if (c == '=') return ext(131);
      return {};
    }
  }
  return {};
}

std::optional<std::string> keyTextOfName(std::string_view name) {
  KeyModifier modifier = KeyModifier::none;
  // A single character is itself, in its own case; the rest of a name is read in any case.
  if (name.size() == 1) {
    if (!isKeyCharacter(static_cast<unsigned char>(name[0]))) return std::nullopt;
    return std::string(name);
  }
  std::string rest = lowered(name);
  static const std::pair<const char*, KeyModifier> prefixes[] = {
      {"shift+", KeyModifier::shift}, {"ctrl+", KeyModifier::ctrl}, {"alt+", KeyModifier::alt}};
  for (const auto& [prefix, m] : prefixes) {
    // A bare "ctrl+" is not split and later matches no key. Only one modifier is taken:
    // "ctrl+alt+x" leaves "alt+x", which is no key's name, so the result is nullopt.
    if (rest.starts_with(prefix) && rest.size() > std::string_view(prefix).size()) {
      modifier = m;
      rest = std::string(name.substr(std::string_view(prefix).size()));
      break;
    }
  }
  // Lower case first, as modifiedCharacterKey needs it: "shift+a" and "shift+A" both give "A", and
  // "ctrl+C" is the same as "ctrl+c".
  if (modifier != KeyModifier::none && rest.size() == 1) {
    const unsigned char c =
        static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(rest[0])));
    if (!isKeyCharacter(c)) return std::nullopt;
    std::string text = modifiedCharacterKey(static_cast<char>(c), modifier);
    if (text.empty()) return std::nullopt;
    return text;
  }
  // "Ctrl+Break" arrives here as "Break", becomes "pause" and takes the Ctrl text, ext(0). Without
  // Ctrl that key's text is empty and the name is refused.
  rest = canonicalName(lowered(rest));
  for (const NamedKey& key : namedKeys()) {
    if (rest != key.name) continue;
    const std::string& text = key.texts[static_cast<int>(modifier)];
    if (text.empty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

// Several keys can share a text, and emplace keeps the first name entered. Plain names therefore
// go in first and characters with a modifier last: "\x1b" is "esc", not "shift+esc" or "ctrl+[",
// and "\n" is "ctrl+enter", not "ctrl+j".
std::string keyNameOfText(std::string_view keyText) {
  static const std::map<std::string, std::string, std::less<>> names = [] {
    std::map<std::string, std::string, std::less<>> n;
    static constexpr const char* prefix[] = {"", "shift+", "ctrl+", "alt+"};
    for (int m = 0; m < 4; ++m) {
      for (const NamedKey& key : namedKeys()) {
        if (!key.texts[m].empty()) n.emplace(key.texts[m], std::string(prefix[m]) + key.name);
      }
    }
    // Shift is not needed here: it gives only capital letters, which are answered below as
    // themselves.
    for (int m = 2; m <= 3; ++m) {
      for (int c = 33; c < 127; ++c) {
        if (c >= 'A' && c <= 'Z') continue;
        std::string text = modifiedCharacterKey(static_cast<char>(c), static_cast<KeyModifier>(m));
        if (!text.empty()) n.emplace(text, std::string(prefix[m]) + static_cast<char>(c));
      }
    }
    return n;
  }();
  if (keyText.size() == 1 && isKeyCharacter(static_cast<unsigned char>(keyText[0]))) {
    return std::string(keyText);
  }
  // A text no key gives, the empty one included, has an empty name.
  if (auto found = names.find(keyText); found != names.end()) return found->second;
  return {};
}

// The key names follow the table, so a key added there is listed by itself; the aliases and
// modifiers are fixed text.
std::string validKeyNames() {
  std::string list = "a printable character, or ";
  for (const NamedKey& key : namedKeys()) {
    list += key.name;
    list += ' ';
  }
  list += "(return, escape, pageup, pagedown, insert, delete, break also), in any case, ";
  list += "each after ctrl+, alt+ or shift+ if wanted";
  return list;
}

}  // namespace zavo
