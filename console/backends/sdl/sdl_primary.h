// The X server's PRIMARY selection, which the library does not offer: the text selected in the
// window becomes it at once (another program's middle button pastes it), and the middle button
// here pastes whoever holds it. The window owns it and answers the requests for it, which come
// as the library's window-system events. A text larger than a piece (sdl_primary.cpp) goes in
// pieces (INCR), both ways, each transfer given up when its peer is silent for kPrimaryPatienceMs.
// Included by this folder only, and by the test's peer that holds a selection through it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo {

// How long a transfer in pieces waits for its peer's next step.
inline constexpr uint32_t kPrimaryPatienceMs = 5000;
// The most text taken from another owner: as much as one read of a whole answer takes.
inline constexpr size_t kPrimaryMostTaken = size_t(16) << 20;
// The most requestors given an answer in pieces at once; one more is refused.
inline constexpr size_t kPrimaryMostGiving = 4;

// An answer given in pieces to one requestor (X identifiers): its next piece goes when the
// requestor deletes the property.
struct PrimaryGiving {
  unsigned long requestor = 0, property = 0, type = 0;
  std::string bytes;
  size_t sent = 0;
  bool ended = false;  // the empty piece that ends it is given
  uint32_t lastStep = 0;
};

struct PrimarySelection {
  SDL_Window* window = nullptr;  // on an X server; none elsewhere
  bool owned = false;            // the window holds the selection, with `text`
  std::string text;
  int asked = 0;  // a conversion asked of another owner: 1 as UTF-8, 2 as Latin-1
  // Another owner's answer being taken in pieces: its type (an X atom) and what came so far.
  bool taking = false;
  unsigned long takingType = 0;
  std::string taken;
  uint32_t lastTaken = 0;
  std::vector<PrimaryGiving> giving;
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
