// The X server's PRIMARY selection, which the library does not offer: the text selected in the
// window becomes it at once (another program's middle button pastes it), and the middle button
// here pastes whoever holds it. The window owns it and answers the requests for it, which come
// as the library's window-system events. Included by this folder only.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace zavo {

struct PrimarySelection {
  SDL_Window* window = nullptr;  // on an X server; none elsewhere
  bool owned = false;            // the window holds the selection, with `text`
  std::string text;
  int asked = 0;  // a conversion asked of another owner: 1 as UTF-8, 2 as Latin-1
};

// True when the window is on an X server: its window-system events are turned on for the
// selection's requests.
bool openPrimary(PrimarySelection& primary, SDL_Window* window);
// The window holds PRIMARY with this text (UTF-8).
void ownPrimary(PrimarySelection& primary, std::string_view text);
// The selection's text is asked for: the window's own comes back at once; another owner's is
// asked of it and comes back from primaryEvent. Nothing when no one holds it.
std::optional<std::string> askPrimary(PrimarySelection& primary);
// A window-system event: a request for the selection answered, its loss noted, or the text
// asked of another owner given back.
std::optional<std::string> primaryEvent(PrimarySelection& primary, const SDL_SysWMmsg& message);

}  // namespace zavo
