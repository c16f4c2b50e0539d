// The window's size on a desktop: the scale it opens at, full screen, and its minimum size.
#include <algorithm>
#include <string>

#include "hosts/sdl/private/sdl_host.h"
#include "system/diagnostics.h"

namespace sdl_host {

namespace {

constexpr int title_bar_px = 32;
constexpr int max_scale = 10;  // as the command line allows

bool full_screen() {
  return display.covering_screen ||
         (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void cover_screen() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(display.window), 0), &bounds) != 0)
    return;
  SDL_SetWindowBordered(display.window, SDL_FALSE);
  SDL_SetWindowPosition(display.window, bounds.x, bounds.y);
  SDL_SetWindowSize(display.window, bounds.w, bounds.h);
  SDL_RaiseWindow(display.window);
  display.covering_screen = true;
}

}  // namespace

Uint32 window_flags() { return SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI; }

// The largest whole multiple of 640 x 480 that fits the desktop (room left for a title bar),
// or the one asked for on the command line while it fits.
int initial_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(window_options.scale, 1);
  const int fitting =
      std::max(std::min(usable.w / screen_width, (usable.h - title_bar_px) / screen_height), 1);
  if (window_options.scale <= 0) return fitting;
  if (window_options.scale > fitting) {
    report_problem("a window at " + std::to_string(window_options.scale) +
                   "x does not fit the screen: it opens at " + std::to_string(fitting) + "x");
    return fitting;
  }
  return window_options.scale;
}

void toggle_full_screen() {
  if (!full_screen()) {
    SDL_GetWindowPosition(display.window, &display.windowed.x, &display.windowed.y);
    SDL_GetWindowSize(display.window, &display.windowed.w, &display.windowed.h);
    display.windowed_known = true;
    if (x11_window_manager_missing(display.window)) {
      cover_screen();
    } else {
      SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    if (display.covering_screen) {
      SDL_SetWindowBordered(display.window, SDL_TRUE);
      display.covering_screen = false;
    } else {
      SDL_SetWindowFullscreen(display.window, 0);
    }
    if (display.windowed_known) {
      SDL_SetWindowSize(display.window, display.windowed.w, display.windowed.h);
      SDL_SetWindowPosition(display.window, display.windowed.x, display.windowed.y);
    }
  }
  redraw();
}

HostWindowOptions window_state() {
  HostWindowOptions state;
  if (!display.window) return window_options;
  state.full_screen = full_screen();
  int width = 0, height = 0;
  SDL_GetWindowSize(display.window, &width, &height);
  if (state.full_screen && display.windowed_known) {
    width = display.windowed.w;
    height = display.windowed.h;
  }
  state.scale = std::clamp(std::min(width / screen_width, height / screen_height), 1, max_scale);
  return state;
}

// A window manager keeps the window at its minimum size; without one, the game does.
bool keep_minimum_size() {
  if (full_screen()) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(display.window, &width, &height);
  if (width >= screen_width && height >= screen_height) return false;
  SDL_SetWindowSize(display.window, std::max<int>(width, screen_width),
                    std::max<int>(height, screen_height));
  return true;
}

}  // namespace sdl_host
