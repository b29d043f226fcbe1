// The floor of idle_cpu.sh: a window of the same size, made the same way, that does nothing
// but wait for the host's events (and draws its picture again when asked to).
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Window* window = SDL_CreateWindow("ZAVO floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  bool draw = true;
  for (;;) {
    if (draw) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 170, 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      draw = false;
    }
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) break;
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT) draw = true;
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
