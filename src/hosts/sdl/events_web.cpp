// How events reach the SDL host in a web page: the page wakes the sleeper, hands over the
// pointer and what its text field was given, and knows Num Lock.
#include <algorithm>

#include "hosts/sdl/private/sdl_host.h"
#include "hosts/web/host_web.h"
#include "system/quit_signals.h"

namespace sdl_host {

// A page has no signals to wait for.
void prepare_events() {
  web_host_setup();
  quit_signal_install();
}

// A page plays without controllers: once asked for its gamepads, the browser keeps polling
// them (bench/web: 1.5 % of a core more while the tab idles).
void start_controller_events() {}

bool wait_for_event(int timeout_ms) {
  // SDL's own waits there poll every millisecond or spin.
  web_sleep_until_event(pads.open.empty() ? timeout_ms : std::min(timeout_ms, pad_poll_ms));
  return false;
}

void before_pump() { web_before_pump(); }

// SDL's browser backend never reports Num Lock.
bool num_lock_on(Uint16) { return web_num_lock(); }

void tell_title(const char* title) { web_title(title); }

}  // namespace sdl_host

void host_text_entry(bool open) { web_text_entry(open); }
void host_card_text(const char* text) { web_card_text(text); }
