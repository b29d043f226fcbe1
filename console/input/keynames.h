// The names of keys in an events file (`key ctrl+c`), the PC key texts they stand for, and the
// PC codes of keys held with Ctrl, Alt or Shift, which the window backend gives the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavo {

enum class KeyModifier { none, shift, ctrl, alt };

// A key name in any case: a printable character, a named key (`enter`, `esc`, `f1`..., with
// the aliases `return` and `escape`), either of them after one of `ctrl+`, `alt+`, `shift+`.
// Nothing when the name means no PC key.
std::optional<std::string> keyTextOfName(std::string_view name);

// The name that keyTextOfName reads back as this key text; empty when it has none.
std::string keyNameOfText(std::string_view keyText);

// What keyTextOfName accepts, for an error message.
std::string validKeyNames();

// The PC key text of a letter, digit or symbol key (lower case, as on the key cap) held with a
// modifier, and of the function key F1-F12; empty when a PC gives no code for it.
std::string modifiedCharacterKey(char key, KeyModifier modifier);
std::string functionKey(int number, KeyModifier modifier);

}  // namespace zavo
