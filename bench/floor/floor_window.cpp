// The floor the idle game is measured against: an SDL window of 640 x 480 times SCALE that
// repaints all of itself 4.5 times a second (as often as the backdrop's drift steps) and
// sleeps in SDL's wait in between, drawn the way the game draws (the window's own pixels,
// no renderer). Ends on a window close or SIGTERM.
//   floor_window [SCALE]   (default: the largest whole multiple the screen holds)
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace {

constexpr int width = 640, height = 480;
constexpr Uint32 repaint_ms = 222;  // 1 / 4.5 s
volatile std::sig_atomic_t stop = 0;

void on_term(int) { stop = 1; }

int fitting_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(std::min(usable.w / width, (usable.h - 32) / height), 1);
}

void repaint(SDL_Window* window, int step) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  const Uint8 level = static_cast<Uint8>(20 + (step * 7) % 200);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, level / 2, level));
  SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  std::signal(SIGTERM, on_term);
  std::signal(SIGINT, on_term);
  const int scale = argc > 1 ? std::max(std::atoi(argv[1]), 1) : fitting_scale();
  SDL_Window* window =
      SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                       height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  int step = 0;
  Uint32 next_ms = SDL_GetTicks();
  while (!stop) {
    const Uint32 now_ms = SDL_GetTicks();
    if (static_cast<Sint32>(now_ms - next_ms) >= 0) {
      repaint(window, step++);
      next_ms += repaint_ms;
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(next_ms - now_ms)) &&
        event.type == SDL_QUIT) {
      break;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
