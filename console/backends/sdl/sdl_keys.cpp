#include <SDL.h>

#include <cstdint>

#include "console/backends/sdl/sdl_backend.h"
#include "console/input/keyboard.h"

namespace zavo {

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
  // Ctrl with a letter gives the control codes 1-26; SDL sends no text for those.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    return std::string(1, static_cast<char>(sym - SDLK_a + 1));
  }
  return {};
}

}  // namespace zavo
