#include "console/backends/sdl/sdl_title.h"

#include "console/capture/capture.h"

namespace zavo {

namespace {

// How long the window's title shows the name of a screenshot just saved.
constexpr double kTitleNoteSeconds = 1.0;
constexpr const char* kTitle = "ZAVO";
constexpr const char* kPausedTitle = "ZAVO - paused";

}  // namespace

// Between notes the title says which films run: the command line's, a clip of the user's, or
// both.
std::string steadyTitleText() {
  const std::string films = filmsRunningText();
  return films.empty() ? std::string(kTitle) : std::string(kTitle) + " - " + films;
}

void showSteadyTitle(SdlTitle& title) {
  title.until = -1;
  SDL_SetWindowTitle(title.window, steadyTitleText().c_str());
}

void noteInTitle(SdlTitle& title, const std::string& note, double now) {
  SDL_SetWindowTitle(title.window, (std::string(kTitle) + " - " + note).c_str());
  title.until = now + kTitleNoteSeconds;
}

void restoreTitle(SdlTitle& title, double now) {
  if (title.until < 0 || now < title.until) return;
  showSteadyTitle(title);
}

void showPausedTitle(SdlTitle& title, const std::string& note) {
  const std::string text = note.empty() ? std::string(kPausedTitle) : kPausedTitle + (", " + note);
  SDL_SetWindowTitle(title.window, text.c_str());
}

}  // namespace zavo
