#include <SDL.h>

#include <cstdint>

#include "console/backends/sdl/sdl_backend.h"
#include "console/display/codepage.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace {

// Decodes one UTF-8 sequence at text[i]; gives -1 (and moves past the bad bytes) when it is
// malformed, overlong or a surrogate.
char32_t nextPoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t point, least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return char32_t(-1);
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return char32_t(-1);
    point = (point << 6) | (byte(i++) & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return char32_t(-1);
  }
  return point;
}

}  // namespace

std::string pcKeyOfHostKey(int32_t sym, uint16_t mod) {
  const bool numLock = (mod & KMOD_NUM) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return "\t";
    case SDLK_UP:
      return extendedKey(72);
    case SDLK_DOWN:
      return extendedKey(80);
    case SDLK_LEFT:
      return extendedKey(75);
    case SDLK_RIGHT:
      return extendedKey(77);
    case SDLK_HOME:
      return extendedKey(71);
    case SDLK_END:
      return extendedKey(79);
    case SDLK_PAGEUP:
      return extendedKey(73);
    case SDLK_PAGEDOWN:
      return extendedKey(81);
    case SDLK_INSERT:
      return extendedKey(82);
    case SDLK_DELETE:
      return extendedKey(83);
    case SDLK_F11:
      return extendedKey(133);
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return extendedKey(59 + (sym - SDLK_F1));
  // The keypad without Num Lock is the cursor block, as on a PC; with it, it types digits
  // (which arrive as text).
  if (!numLock) {
    switch (sym) {
      case SDLK_KP_8:
        return extendedKey(72);
      case SDLK_KP_2:
        return extendedKey(80);
      case SDLK_KP_4:
        return extendedKey(75);
      case SDLK_KP_6:
        return extendedKey(77);
      case SDLK_KP_7:
        return extendedKey(71);
      case SDLK_KP_1:
        return extendedKey(79);
      case SDLK_KP_9:
        return extendedKey(73);
      case SDLK_KP_3:
        return extendedKey(81);
      case SDLK_KP_0:
        return extendedKey(82);
      case SDLK_KP_PERIOD:
        return extendedKey(83);
      default:
        break;
    }
  }
  // Ctrl+Break (the Pause key with Ctrl) is the two zeros the BIOS puts in the buffer.
  if (sym == SDLK_PAUSE && (mod & KMOD_CTRL)) return extendedKey(0);
  // Ctrl with a letter gives the control codes 1-26; SDL sends no text for those.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    return std::string(1, static_cast<char>(sym - SDLK_a + 1));
  }
  return {};
}

std::string utf8ToCodePage437(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const int code = codePage437Of(nextPoint(text, i));
    if (code > 0) out += static_cast<char>(code);
  }
  return out;
}

}  // namespace zavo
