// Without X11 there is no X server to ask: full screen is left to the system.
#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

bool x11_window_manager_missing(SDL_Window*) { return false; }

void x11_watch_covering(SDL_Window*) {}

bool x11_covering_changed(const SDL_SysWMmsg*, bool*) { return false; }

}  // namespace sdl_host
