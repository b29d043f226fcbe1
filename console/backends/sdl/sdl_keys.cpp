#include <SDL.h>

#include <cstdint>

#include "console/backends/sdl/sdl_backend.h"
#include "console/input/keyboard.h"
#include "console/input/keynames.h"

namespace zavo {

std::string pcKeyOfHostKey(int32_t sym, uint16_t mod) {
  const bool numLock = (mod & KMOD_NUM) != 0;
  // One modifier at a time, as the events file names them; Ctrl wins over Alt over Shift.
  const KeyModifier modifier = (mod & KMOD_CTRL)    ? KeyModifier::ctrl
                               : (mod & KMOD_ALT)   ? KeyModifier::alt
                               : (mod & KMOD_SHIFT) ? KeyModifier::shift
                                                    : KeyModifier::none;
  const auto named = [&](const char* name) {
    const char* prefix[] = {"", "shift+", "ctrl+", "alt+"};
    return keyTextOfName(std::string(prefix[static_cast<int>(modifier)]) + name).value_or("");
  };
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return named("enter");
    case SDLK_ESCAPE:
      return named("esc");
    case SDLK_BACKSPACE:
      return named("backspace");
    case SDLK_TAB:
      return named("tab");
    case SDLK_UP:
      return named("up");
    case SDLK_DOWN:
      return named("down");
    case SDLK_LEFT:
      return named("left");
    case SDLK_RIGHT:
      return named("right");
    case SDLK_HOME:
      return named("home");
    case SDLK_END:
      return named("end");
    case SDLK_PAGEUP:
      return named("pgup");
    case SDLK_PAGEDOWN:
      return named("pgdn");
    case SDLK_INSERT:
      return named("ins");
    case SDLK_DELETE:
      return named("del");
    case SDLK_F11:
      return functionKey(11, modifier);
    case SDLK_PAUSE:
      return named("pause");  // with Ctrl, Ctrl+Break
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return functionKey(1 + (sym - SDLK_F1), modifier);
  // The keypad without Num Lock is the cursor block, as on a PC; with it, it types digits
  // (which arrive as text).
  if (!numLock) {
    switch (sym) {
      case SDLK_KP_8:
        return named("up");
      case SDLK_KP_2:
        return named("down");
      case SDLK_KP_4:
        return named("left");
      case SDLK_KP_6:
        return named("right");
      case SDLK_KP_7:
        return named("home");
      case SDLK_KP_1:
        return named("end");
      case SDLK_KP_9:
        return named("pgup");
      case SDLK_KP_3:
        return named("pgdn");
      case SDLK_KP_0:
        return named("ins");
      case SDLK_KP_PERIOD:
        return named("del");
      default:
        break;
    }
  }
  // Ctrl or Alt with a character key gives its PC code (Ctrl+C is 3, Alt+X the extended 45);
  // SDL sends no text for Ctrl, and the text it sends for Alt is dropped.
  if ((modifier == KeyModifier::ctrl && !(mod & KMOD_ALT)) || modifier == KeyModifier::alt) {
    if (sym >= 32 && sym < 127) return modifiedCharacterKey(static_cast<char>(sym), modifier);
  }
  return {};
}

}  // namespace zavo
