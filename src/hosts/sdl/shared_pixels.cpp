// Without X11 the window's pixels are SDL's own surface.
#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

SDL_Surface* shared_pixels_open(SDL_Window*) { return nullptr; }

void shared_pixels_close() {}

bool shared_pixels_failed() { return false; }

void shared_pixels_before_drawing() {}

bool shared_pixels_send(const SDL_Rect*, int) { return false; }

}  // namespace sdl_host
