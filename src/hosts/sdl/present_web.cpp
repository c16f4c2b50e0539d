// The picture in a web page: the page draws it itself (web_present) and the canvas keeps it,
// so the window needs no pixels of its own, the first frame shows before the window is made,
// and clicks map one to one.
#include "hosts/sdl/private/sdl_host.h"
#include "hosts/web/host_web.h"

namespace sdl_host {

bool picture_needs_window() { return false; }

// SDL's video and window take several milliseconds; the first frame goes first.
void let_first_frame_show() { web_wait_for_paint(); }

// SDL sizes the canvas as it makes the window, which clears it.
bool renew_surface() {
  display.scaler.set_output_size(screen_width, screen_height);
  web_present_again();
  return true;
}

bool present_picture(const uint8_t* indices, const uint8_t (*palette)[3]) {
  web_present(indices, palette);
  return true;
}

void show_window_again() {}  // the canvas keeps what it shows

}  // namespace sdl_host
