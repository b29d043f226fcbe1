// The window's input: the library's key, text and mouse events as the PC's keyboard buffer and
// mouse driver take them, and the host's own keys (console/input/hostkeys) named for the glue
// to act on.
#pragma once

#include <SDL.h>

#include <deque>

#include "console/backends/sdl/sdl_present.h"
#include "console/input/hostkeys.h"

namespace zavo {

struct SdlInput {
  std::deque<SDL_Event> pending;  // host events not yet given to the program
  bool dropText = false;          // the text of a key already given as a PC code (Alt+X)
};

// What an event asks of the window, beside what it gave the machine.
struct SdlInputOutcome {
  bool buttonsChanged = false;           // a poll of its own before the next event
  HostAction action = HostAction::none;  // a host key pressed (its swallowed repeats: none)
  bool pasteSelection = false;           // the middle button
};

HostKey hostKeyOfSdl(SDL_Keycode sym);
HeldModifiers heldOfSdl(uint16_t mod);
// A key, text or mouse event given to the machine; any other event is left alone.
SdlInputOutcome giveSdlInput(SdlInput& input, const SdlScreen& screen, const SDL_Event& event);
// The clipboard typed in, as a paste.
void pasteSdlClipboard();

}  // namespace zavo
