/*
 * Checks both directions between the key names an events file uses and the text a key gives the
 * program. keyTextOfName takes a name and gives the text, or no value for a name it doesn't know;
 * keyNameOfText goes back and gives an empty string where no name exists. Fixed tables pin down
 * the first direction, and a sweep over texts then feeds each name found back through it.
 */
#include "console/input/keynames.h"

#include <gtest/gtest.h>

#include "console/input/keyboard.h"

namespace zavo {
namespace {

TEST(KeyNames, NamesInAnyCaseWithAliasesAndModifiers) {
  struct Case {
    const char* name;
    // A std::string, since an extended key's text starts with a zero byte, where a plain C string
    // would end.
    std::string text;
  } cases[] = {
      {"a", "a"},
      {"A", "A"},  // a single character keeps its case
      {"enter", "\r"},
      {"Return", "\r"},
      {"ESCAPE", "\x1b"},
      {"Esc", "\x1b"},
      {"pageup", extendedKey(73)},
      {"F1", extendedKey(59)},
      {"f12", extendedKey(134)},
      {"ctrl+c", "\x03"},
      {"CTRL+C", "\x03"},
      {"ctrl+a", "\x01"},
      {"ctrl+z", "\x1a"},
      {"ctrl+[", "\x1b"},
      {"ctrl+enter", "\n"},
      {"ctrl+backspace", "\x7f"},
      {"ctrl+left", extendedKey(115)},
      {"ctrl+pgup", extendedKey(132)},
      {"shift+pgup", extendedKey(kShiftPageUp)},
      {"shift+pgdn", extendedKey(kShiftPageDown)},
      {"ctrl+f1", extendedKey(94)},
      {"alt+x", extendedKey(45)},
      {"Alt+Q", extendedKey(16)},
      {"alt+a", extendedKey(30)},
      {"alt+m", extendedKey(50)},
      {"alt+1", extendedKey(120)},
      {"alt+0", extendedKey(129)},
      {"alt+f4", extendedKey(107)},
      {"alt+f12", extendedKey(140)},
      {"shift+a", "A"},
      {"shift+tab", extendedKey(15)},
      {"shift+f1", extendedKey(84)},
      {"shift+f11", extendedKey(135)},
      {"shift+up", extendedKey(72)},
      {"ctrl+break", extendedKey(0)},  // the two zeros the BIOS gives Ctrl+Break
      {"Ctrl+Pause", extendedKey(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = keyTextOfName(c.name);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }
}

TEST(KeyNames, UnknownNamesAreNone) {
  // Several lie just outside what is accepted: f0 and f13 around f1 to f12, shift+1 beside
  // shift+a.
  for (const char* name : {"", " ", "florp", "ctrl+", "ctrl+alt+x", "alt+;", "shift+1", "f13", "f0",
                           "ctrl+é", "control+c"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(keyTextOfName(name).has_value());
  }
  const std::string valid = validKeyNames();
  for (const char* listed : {"enter", "esc", "pgdn", "f12", "ctrl+", "alt+", "shift+", "return"}) {
    EXPECT_NE(valid.find(listed), std::string::npos) << listed;
  }
}

// What the recorder writes reads back as the same key, for every key a name stands for.
TEST(KeyNames, EveryKeyTextWithANameReadsBack) {
  int named = 0;
  for (int first = 0; first < 256; ++first) {
    // -1 stands for no second character. Only a first byte of 0 takes one, so 256 single
    // characters and 256 pairs are tried; 0 then 45 is alt+x.
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) {
        if (first != 0) continue;
        text += static_cast<char>(second);
      }
      const std::string name = keyNameOfText(text);
      if (name.empty()) continue;
      ++named;
      auto back = keyTextOfName(name);
      ASSERT_TRUE(back.has_value()) << name;
      EXPECT_EQ(*back, text) << name;
    }
  }
  // Unnamed texts are skipped above, so without this count a keyNameOfText that always gave an
  // empty string would pass the loop.
  EXPECT_GT(named, 200) << "printable characters, control codes and extended keys";
  // A bare blank is refused as a name, so the space needs a word.
  EXPECT_EQ(keyNameOfText(" "), "space");
  EXPECT_EQ(keyNameOfText("\x03"), "ctrl+c");
  EXPECT_EQ(keyNameOfText(extendedKey(45)), "alt+x");
}

}  // namespace
}  // namespace zavo
