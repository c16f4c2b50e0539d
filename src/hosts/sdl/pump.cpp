// The SDL host's events: what the pump and the wait hand on to the input.
#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <utility>

#include "hosts/sdl/private/sdl_host.h"
#include "input/keymap.h"
#include "kit/poll.h"
#include "system/quit_signals.h"

namespace sdl_host {

namespace {

// Without a window nothing wakes a sleep: it is cut into slices this long.
constexpr uint64_t windowless_sleep_ms = 50;
// The last wait pumped the events already.
bool events_pumped = false;
// Minimised, or a page's hidden tab (SDL tells that as the window hidden).
bool picture_hidden = false;
bool picture_covered = false;  // by other windows, all of it

int16_t clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// The picture pixel under a point given in window coordinates.
void picture_point(int window_x, int window_y, int& x, int& y) {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(display.window, &window_width, &window_height);
  const PictureRect fit = display.scaler.fit();
  // The window's pixels may be finer than its coordinates (a high-density screen).
  const int pixels_x =
      display.surface && window_width > 0 ? window_x * display.surface->w / window_width : window_x;
  const int pixels_y = display.surface && window_height > 0
                           ? window_y * display.surface->h / window_height
                           : window_y;
  x = picture_source_at(pixels_x, fit.x, fit.width, screen_width);
  y = picture_source_at(pixels_y, fit.y, fit.height, screen_height);
}

void mouse_moved_to(int window_x, int window_y) {
  int x = 0, y = 0;
  picture_point(window_x, window_y, x, y);
  mouse_host_move(clamp16(x), clamp16(y));
}

void on_window_event(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      kbd_host_shift(shift_flags(SDL_GetModState()));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys and buttons held while the window loses the focus count as released.
      kbd_host_shift(0);
      for (int16_t button = 0; button < 3; ++button) mouse_host_button(button, false);
      display.swallow_text = false;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      picture_hidden = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      picture_hidden = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      picture_hidden = false;
      show_window_again();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      keep_minimum_size();
      redraw();
      break;
    default:
      break;
  }
}

}  // namespace

void handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      kit_host_quit();
      break;
    case SDL_KEYDOWN:
      timing_note_input("key", static_cast<unsigned long long>(event.key.keysym.sym));
      on_key_down(event.key);
      break;
    case SDL_KEYUP:
      kbd_host_shift(shift_flags(event.key.keysym.mod));
      display.swallow_text = false;
      break;
    case SDL_TEXTINPUT:
      if (std::exchange(display.swallow_text, false)) break;
      for (uint16_t code : keymap_text(event.text.text)) kbd_host_key(code);
      break;
    case SDL_MOUSEMOTION:
      mouse_moved_to(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A click is whole once released.
      if (event.type == SDL_MOUSEBUTTONUP) timing_note_input("click", event.button.button);
      mouse_moved_to(event.button.x, event.button.y);
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      if (button >= 0)
        mouse_host_button(static_cast<int16_t>(button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      break;
    case SDL_SYSWMEVENT:
      x11_covering_changed(event.syswm.msg, &picture_covered);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      open_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      on_pad_button(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      on_pad_axis(event.caxis);
      break;
    default:
      break;
  }
}

void check_signal() {
  if (quit_signal_arrived()) kit_host_quit();
}

}  // namespace sdl_host

using namespace sdl_host;

void host_pump() {
  check_signal();
  pause_idle_audio();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  before_pump();
  // The quit request is looked at between events, and a close queued behind a burst of
  // window events counts at once: once the game is ending, the rest of the queue is moot.
  // One pump (none just after a wait that pumped), then the queue as it stands: each
  // SDL_PollEvent would pump again.
  if (!std::exchange(events_pumped, false)) SDL_PumpEvents();
  if (SDL_HasEvent(SDL_QUIT)) kit_host_quit();
  SDL_Event event;
  while (!kit_quit_requested() &&
         SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    handle(event);
    check_signal();
  }
  check_signal();
}

bool host_picture_shown() { return !picture_hidden && !picture_covered; }

void host_wait(uint64_t deadline_ms, bool for_input) {
  timing_note_wait(for_input);
  check_signal();
  pause_idle_audio();
  // The program lets the browser run here for the first time since the first frame.
  if (display.window_due) open_due_window();
  const uint64_t now_ms = host_now_ms();
  if (deadline_ms <= now_ms || quit_signal_arrived()) return;
  uint64_t sleep_ms = std::min(deadline_ms - now_ms, audio_wake_in_ms());
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {  // nothing could end the sleep early
    sleep_ms = std::min(sleep_ms, windowless_sleep_ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    return;
  }
  events_pumped = wait_for_event(static_cast<int>(std::min<uint64_t>(sleep_ms, INT_MAX)));
  check_signal();
}
