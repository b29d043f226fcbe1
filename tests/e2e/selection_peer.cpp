// A window of its own that holds the X selection (PRIMARY) with a file's text, through the
// window backend's selection module, and answers for it until another program takes it or a
// minute has passed: the owner's side of the large selection test, which the desktop's own
// selection (a screen's text at most) never makes large. Prints "owned" once it holds it, and
// "in pieces" when it first gives it in pieces; ends on a stop signal too. With --stall it goes
// silent once it has begun an answer in pieces (printing "stalled"): a peer that died.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "console/backends/sdl/sdl_primary.h"

int main(int argc, char** argv) {
  const bool stall = argc == 3 && std::string(argv[2]) == "--stall";
  if (argc != 2 && !stall) {
    std::fprintf(stderr, "usage: selection_peer FILE [--stall]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("selection peer", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  zavo::PrimarySelection primary;
  if (!window || !zavo::openPrimary(primary, window)) {
    std::fprintf(stderr, "no window on an X server\n");
    return 1;
  }
  zavo::ownPrimary(primary, text);
  if (!primary.owned) {
    std::fprintf(stderr, "the selection was not taken\n");
    return 1;
  }
  std::printf("owned\n");
  std::fflush(stdout);
  const Uint32 until = SDL_GetTicks() + 60000;
  bool inPieces = false;
  while (primary.owned && SDL_GetTicks() < until) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, 100)) continue;
    if (event.type == SDL_QUIT) break;
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || (stall && inPieces)) continue;
    zavo::primaryEvent(primary, *event.syswm.msg);
    if (!inPieces && !primary.giving.empty()) {
      inPieces = true;
      std::printf(stall ? "stalled\n" : "in pieces\n");
      std::fflush(stdout);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
