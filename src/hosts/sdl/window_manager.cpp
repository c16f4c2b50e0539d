// Without X11 there is no X server to ask: full screen is left to the system.
#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

bool x11_window_manager_missing(SDL_Window*) { return false; }

}  // namespace sdl_host
