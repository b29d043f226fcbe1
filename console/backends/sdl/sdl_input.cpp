#include "console/backends/sdl/sdl_input.h"

#include <string>

#include "console/input/codepage437.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"

namespace zavo {

namespace {

// Window coordinates are in points; the renderer's output may have more pixels (high DPI).
void moveMouseTo(const SdlScreen& screen, int windowX, int windowY) {
  int pointsWide = 0, pointsHigh = 0, outWidth = 0, outHeight = 0;
  SDL_GetWindowSize(screen.window, &pointsWide, &pointsHigh);
  SDL_GetRendererOutputSize(screen.renderer, &outWidth, &outHeight);
  if (pointsWide <= 0 || pointsHigh <= 0) return;
  const double outX = (windowX + 0.5) * outWidth / pointsWide;
  const double outY = (windowY + 0.5) * outHeight / pointsHigh;
  const DesktopPoint p = desktopPointAt(sdlShownBox(screen, outWidth, outHeight), outX, outY);
  mouseMoveTo(p.x, p.y);
}

SdlInputOutcome giveKey(SdlInput& input, const SDL_KeyboardEvent& event) {
  SdlInputOutcome outcome;
  const SDL_Keysym& key = event.keysym;
  // A key's text comes after it and before the next key: a host that sends none for Alt must
  // not lose the next key's text.
  input.dropText = false;
  if (const HostAction action = hostActionOf(hostKeyOfSdl(key.sym), heldOfSdl(key.mod));
      action != HostAction::none) {
    if (!event.repeat || hostActionRepeats(action)) outcome.action = action;
    return outcome;
  }
  if (std::string pc = pcKeyOfHostKey(key.sym, key.mod); !pc.empty()) {
    pushKey(pc);
    // Alt with a character key still sends that character as text; the code stands for it.
    input.dropText =
        (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL) && key.sym >= 32 && key.sym < 127;
  }
  return outcome;
}

SdlInputOutcome giveButton(const SdlScreen& screen, const SDL_MouseButtonEvent& event) {
  SdlInputOutcome outcome;
  moveMouseTo(screen, event.x, event.y);
  if (event.button == SDL_BUTTON_MIDDLE) {
    outcome.pasteSelection = event.type == SDL_MOUSEBUTTONDOWN;
    return outcome;
  }
  const int bit = event.button == SDL_BUTTON_LEFT ? 1 : event.button == SDL_BUTTON_RIGHT ? 2 : 0;
  const int before = Mouse.buttons;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    mouseSetButtons(Mouse.buttons | bit);
  } else {
    mouseSetButtons(Mouse.buttons & ~bit);
  }
  outcome.buttonsChanged = Mouse.buttons != before;
  return outcome;
}

}  // namespace

HostKey hostKeyOfSdl(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_F12:
      return HostKey::f12;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::enter;
    case SDLK_PAUSE:
      return HostKey::pause;
    case SDLK_INSERT:
      return HostKey::insert;
    case SDLK_v:
      return HostKey::v;
    default:
      return HostKey::other;
  }
}

HeldModifiers heldOfSdl(uint16_t mod) {
  return {(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0, false};
}

SdlInputOutcome giveSdlInput(SdlInput& input, const SdlScreen& screen, const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT:
      if (input.dropText) {
        input.dropText = false;
        break;
      }
      for (char c : utf8ToCodePage437(event.text.text)) pushKey(std::string(1, c));
      break;
    case SDL_KEYDOWN:
      return giveKey(input, event.key);
    // Shift is read again with every move, turn and press: a drag let go with Shift held must
    // not leave the wheel that follows without it taken for a selection.
    case SDL_MOUSEMOTION:
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      moveMouseTo(screen, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      mouseWheel(event.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Mouse.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      return giveButton(screen, event.button);
    default:
      break;
  }
  return {};
}

void pasteSdlClipboard() {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (text) pasteText(text);
  SDL_free(text);
}

}  // namespace zavo
