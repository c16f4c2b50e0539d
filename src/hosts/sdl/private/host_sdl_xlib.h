// What SDL does not tell about an X11 session.
#pragma once
#include <SDL.h>

// True when the window is on an X server that no window manager runs: nobody there acts on
// a request for full screen, so the window must cover the screen by itself.
bool x11_window_manager_missing(SDL_Window* window);
