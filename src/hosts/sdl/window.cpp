// The host for play: a real window, keyboard, mouse and audio through SDL2. This file opens
// and closes the window and shows the picture; the rest lives beside it, one concern a file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hosts/sdl/private/sdl_host.h"
#include "system/data_dir.h"
#include "system/diagnostics.h"

namespace sdl_host {

Display display;
uint8_t shown_picture[picture_pixels];
HostWindowOptions window_options;

namespace {

// Kept apart from the display, which is reset when it closes; a title set before the window
// opens is its first.
std::string window_title = "Skrandel";

}  // namespace

namespace {

// SDL falls back on drivers that show nothing when it finds no display; the game would then
// wait unseen. Those count only when SDL_VIDEODRIVER asks for them.
bool shows_nothing_unasked(const char* driver) {
  if (!driver) return true;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || name != asked;
}

bool init_video() {
  bool opened = false;
  {
    QuietStderr quiet;  // the display libraries' own complaints
    opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!opened) {
    report_problem(std::string("cannot open the window: ") + SDL_GetError());
    return false;
  }
  if (shows_nothing_unasked(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report_problem(
        "cannot open the window: no display found (DISPLAY and WAYLAND_DISPLAY lead nowhere)");
    return false;
  }
  return true;
}

void close_display() {
  shared_pixels_close();
  if (display.staging) SDL_FreeSurface(display.staging);
  if (display.window) SDL_DestroyWindow(display.window);
  display = Display{};
  std::memset(shown_picture, 0, sizeof shown_picture);
}

bool open_window() {
  // The game presents rarely and little changes between frames: it writes the window's own
  // pixels and sends only the changed parts, with no renderer or GPU context. SDL's own
  // environment variables still win over these hints.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!init_video()) return false;
  prepare_events();
  const int scale = initial_scale();
  display.window =
      SDL_CreateWindow(window_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       screen_width * scale, screen_height * scale, window_flags());
  if (display.window) {
    SDL_SetWindowMinimumSize(display.window, screen_width, screen_height);
    x11_watch_covering(display.window);
    if (window_options.full_screen) toggle_full_screen();
  }
  if (!display.window || !renew_surface()) {
    report_problem(std::string("cannot open the window: ") + SDL_GetError());
    close_display();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  start_controller_events();
  return true;
}

}  // namespace

void open_due_window() {
  display.window_due = false;
  let_first_frame_show();
  if (!open_window()) kit_host_quit();
}

void redraw() {
  display.surface = nullptr;
  renew_surface();
}

void quit_sdl_when_idle() {
  if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) == 0 &&
      audio.device == 0)
    SDL_Quit();
}

}  // namespace sdl_host

using namespace sdl_host;

void host_set_window_options(const HostWindowOptions& options) { window_options = options; }

HostWindowOptions host_window_state() { return window_state(); }

void host_set_title(const char* title) {
  window_title = title;
  if (display.window) SDL_SetWindowTitle(display.window, title);
  tell_title(title);
}

bool host_open_display() {
  if (display.window || display.window_due) return true;
  // The value is the clock's origin, taken while the program was initialised, before main.
  timing_note("open", static_cast<unsigned long long>(clock_us(start_time)));
  if (!picture_needs_window()) {
    display.window_due = true;
    return true;
  }
  return open_window();
}

void host_close_display() {
  display.window_due = false;
  if (!display.window) return;
  close_pads();
  close_display();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  quit_sdl_when_idle();
}

bool host_mouse_available() { return true; }

void host_present(const uint8_t* indices, const uint8_t (*palette)[3], bool pointer_visible) {
  if (!display.window && !display.window_due) return;
  if (!present_picture(indices, palette) || !display.window) return;
  if (display.cursor_shown != static_cast<int>(pointer_visible)) {
    SDL_ShowCursor(pointer_visible ? SDL_ENABLE : SDL_DISABLE);
    display.cursor_shown = pointer_visible;
  }
}

const char* host_data_dir() {
  static const std::string dir = system_find_data_dir();
  return dir.c_str();
}
