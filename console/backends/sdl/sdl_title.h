// The window's title: which films run, between short notes (a screenshot's name, the sound
// turned off) that go again after a second, and the word while paused.
#pragma once

#include <SDL.h>

#include <string>

namespace zavo {

struct SdlTitle {
  SDL_Window* window = nullptr;
  double until = -1;  // when a note goes again (the window's clock); -1: none shown
};

// "ZAVO", or with the films running: "ZAVO - recording film.gif and clip zavo0002.gif".
std::string steadyTitleText();
void showSteadyTitle(SdlTitle& title);
// A note for a moment, from `now` on.
void noteInTitle(SdlTitle& title, const std::string& note, double now);
// The steady title again once the note's moment is over.
void restoreTitle(SdlTitle& title, double now);
// Paused, the title says so until the pause ends; a note goes beside it.
void showPausedTitle(SdlTitle& title, const std::string& note = {});

}  // namespace zavo
