// The kit's calls that reach the host: opening the display and timed waits.
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/private/gfx_internal.h"
#include "system/host.h"

bool kit_open_display() { return host_open_display(); }

void kit_set_mode(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::graphics:
      kit_reset();
      return;
    case DisplayMode::text:
      host_close_display();
      return;
  }
}

void kit_delay(int delay_ms) {
  // Testing the sign first keeps a negative delay from becoming a huge unsigned deadline; zero or
  // less returns without even a poll.
  if (delay_ms > 0) kit_wait_until_ms(kit_now_ms() + static_cast<uint64_t>(delay_ms));
}
