// The window's size in a web page: the page scales the canvas and owns full screen (it keeps
// F11 and Alt+Enter from SDL), so SDL keeps the window at 640 x 480.
#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

Uint32 window_flags() { return 0; }

int initial_scale() { return 1; }

void toggle_full_screen() {}

HostWindowOptions window_state() { return window_options; }

bool keep_minimum_size() { return false; }

}  // namespace sdl_host
