// How events reach the SDL host on a desktop: SDL's own waits, and controllers read by SDL.
#include <algorithm>

#include "hosts/sdl/private/sdl_host.h"
#include "system/quit_signals.h"

namespace sdl_host {

namespace {

// From the signal watch's thread: ends a wait without a deadline.
void wake_for_quit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace

void prepare_events() { quit_signal_install(wake_for_quit); }

void start_controller_events() {
  // Controllers plugged in already arrive as added devices with the first events.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool wait_for_event(int timeout_ms) {
  if (pads.open.empty()) {
    // Pumps before it sleeps and once it woke.
    SDL_WaitEventTimeout(nullptr, timeout_ms);
    return true;
  }
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
    SDL_Delay(static_cast<Uint32>(std::min(timeout_ms, pad_poll_ms)));
  return false;
}

void before_pump() {}

bool num_lock_on(Uint16 mod) { return mod & KMOD_NUM; }

void tell_title(const char*) {}

}  // namespace sdl_host

void host_text_entry(bool) {}        // a desktop has its keyboard
void host_card_text(const char*) {}  // and its picture large enough
