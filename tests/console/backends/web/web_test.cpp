// The plain pieces of the web page's backend, built for the host: the browser's keys and
// pointer as PC input, and the float text forms the page's own library lacks, against the
// host library's.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "console/backends/web/compat/float_text.h"
#include "console/backends/web/web_keys.h"
#include "console/input/keyboard.h"
#include "console/input/keynames.h"

namespace zavo {
namespace {

// The page names its keys for the window's table of host keys: by the key, a letter by its
// place too (a V on another layout, or typed with Shift), so that the same keys do the same.
TEST(WebKeys, BrowserKeysAsHostKeys) {
  struct Case {
    const char* key;
    const char* code;
    HostKey host;
  } cases[] = {
      {"F12", "F12", HostKey::f12},
      {"Enter", "NumpadEnter", HostKey::enter},
      {"Enter", "Enter", HostKey::enter},
      {"Pause", "Pause", HostKey::pause},
      {"Insert", "Insert", HostKey::insert},
      {"V", "KeyV", HostKey::v},
      {"v", "KeyV", HostKey::v},
      {"\u043c", "KeyV", HostKey::v},
      {"F11", "F11", HostKey::other},
      {"a", "KeyA", HostKey::other},
      {"PageUp", "PageUp", HostKey::other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostKeyOfBrowserKey(c.key, c.code), c.host) << c.key << " " << c.code;
  }
  // Ctrl+Shift+V is the browser's paste, Ctrl+V the program's, as in the window.
  EXPECT_EQ(hostActionOf(hostKeyOfBrowserKey("V", "KeyV"), {true, false, true}), HostAction::paste);
  EXPECT_EQ(hostActionOf(hostKeyOfBrowserKey("v", "KeyV"), {true}), HostAction::none);
}

// The browser's keys by the window's rules: the same PC key texts as the events file's names.
TEST(WebKeys, BrowserKeysAsPcKeys) {
  constexpr BrowserModifiers none{}, ctrl{true}, alt{false, true}, shift{false, false, true};
  constexpr BrowserModifiers altGr{true, true}, meta{false, false, false, true};
  struct Case {
    const char* key;
    const char* code;
    BrowserModifiers held;
    const char* eventsName;  // what the events file calls the same key; "" for none
  };
  const Case cases[] = {
      {"a", "KeyA", none, "a"},
      {"A", "KeyA", shift, "A"},
      {" ", "Space", none, "space"},
      {"Enter", "Enter", none, "enter"},
      {"Enter", "NumpadEnter", none, "enter"},
      {"Escape", "Escape", none, "esc"},
      {"Backspace", "Backspace", none, "backspace"},
      {"Tab", "Tab", none, "tab"},
      {"Tab", "Tab", shift, "shift+tab"},
      {"ArrowUp", "ArrowUp", none, "up"},
      {"ArrowUp", "Numpad8", none, "up"},  // the keypad without Num Lock
      {"ArrowLeft", "ArrowLeft", ctrl, "ctrl+left"},
      {"PageDown", "PageDown", none, "pgdn"},
      {"PageUp", "PageUp", shift, "shift+pgup"},
      {"Delete", "Delete", none, "del"},
      {"F1", "F1", none, "f1"},
      {"F1", "F1", shift, "shift+f1"},
      {"F10", "F10", alt, "alt+f10"},
      {"F11", "F11", none, "f11"},
      {"c", "KeyC", ctrl, "ctrl+c"},
      {"C", "KeyC", BrowserModifiers{true, false, true}, "ctrl+c"},  // Ctrl over Shift
      {"x", "KeyX", alt, "alt+x"},
      {"1", "Digit1", alt, "alt+1"},
      {"@", "KeyQ", altGr, "@"},  // AltGr types
      {"a", "KeyA", meta, ""},    // the system's own shortcuts
      {"Shift", "ShiftLeft", shift, ""},
      {"Dead", "BracketLeft", none, ""},
      {"F13", "F13", none, ""},
      {"Fx", "", none, ""},
      {"Unidentified", "", none, ""},
  };
  for (const Case& c : cases) {
    const std::string want =
        *c.eventsName ? keyTextOfName(c.eventsName).value_or("(no such name)") : "";
    EXPECT_EQ(pcKeyOfBrowserKey(c.key, c.code, c.held), want) << c.key << " " << c.code;
  }
  // Typed characters beyond ASCII in code page 437; those without a code are dropped.
  EXPECT_EQ(pcKeyOfBrowserKey("\xC3\xA9", "Digit2", none), "\x82");  // e acute, code 130
  EXPECT_EQ(pcKeyOfBrowserKey("\xE2\x82\xAC", "KeyE", altGr), "");   // the euro sign
  // Ctrl goes by the key's place (where the 2 key types e acute, Ctrl+2 is still NUL); Ctrl
  // with a key a PC gives no code for is nothing, not its text.
  EXPECT_EQ(pcKeyOfBrowserKey("\xC3\xA9", "Digit2", ctrl), keyTextOfName("ctrl+2").value());
  EXPECT_EQ(pcKeyOfBrowserKey(";", "Semicolon", ctrl), "");
}

TEST(WebKeys, CanvasFractionsAsDesktopCoordinates) {
  struct Case {
    double fraction;
    int size, coordinate;
  };
  const Case cases[] = {
      {0.0, 640, 0},   {0.5 / 640, 640, 0},     {1.5 / 640, 640, 1},
      {0.5, 640, 320}, {639.9 / 640, 640, 639}, {1.0, 640, 639},
      {1.7, 480, 479}, {-0.2, 480, 0},          {NAN, 480, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktopCoordinate(c.fraction, c.size), c.coordinate) << c.fraction;
  }
}

std::string hostShortest(float value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, end);
}

std::string pageShortest(float value) {
  char buffer[64];
  auto [end, error] = compat::floatToChars(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(error, std::errc{});
  return std::string(buffer, end);
}

// Every binade's edges (where the rounding interval is lopsided), the smallest values, and
// many values at random: the same shortest digits as the host library.
TEST(WebFloatText, ShortestDigitsAsTheHostGivesThem) {
  std::vector<float> values = {
      1.0f,   0.1f,         1e-5f, 1.5e-7f,     3.4028235e38f, 1.17549435e-38f,
      1e-45f, 123456789.0f, 0.3f,  16777216.0f, 9.999999e-10f};
  for (int power = -149; power <= 127; ++power) {
    const float edge = std::ldexp(1.0f, power);
    values.insert(values.end(), {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, INFINITY)});
  }
  std::mt19937 random(15);
  for (int i = 0; i < 100000; ++i) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()) & 0x7FFFFFFFu);
    if (std::isfinite(value) && value != 0) values.push_back(value);
  }
  int differing = 0;
  for (float value : values) {
    if (pageShortest(value) != hostShortest(value) && ++differing <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << pageShortest(value) << " against "
                    << hostShortest(value);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(WebFloatText, ReadingAsTheHostReads) {
  const char* texts[] = {"1",
                         "0.5",
                         ".5",
                         "5.",
                         "-2.25",
                         "1e10",
                         "1E+10",
                         "1e-5",
                         "3.4e38",
                         "3.5e38",
                         "1e39",
                         "1e-40",
                         "1e-46",
                         "1e-50",
                         "0",
                         "0.000",
                         "12345678901234567890",
                         "1e",
                         "1e+",
                         "7x",
                         "-",
                         ".",
                         "",
                         "abc",
                         "-.5e-3"};
  for (const char* text : texts) {
    const std::string s = text;
    float host = -7, page = -7;
    auto hostResult = std::from_chars(s.data(), s.data() + s.size(), host);
    auto pageResult = compat::floatFromChars(s.data(), s.data() + s.size(), page);
    EXPECT_EQ(pageResult.ec, hostResult.ec) << text;
    EXPECT_EQ(pageResult.ptr - s.data(), hostResult.ptr - s.data()) << text;
    EXPECT_EQ(page, host) << text;
  }
}

}  // namespace
}  // namespace zavo
