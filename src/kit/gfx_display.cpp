// The kit's calls that reach the host: opening the display and timed waits.
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/private/gfx_internal.h"
#include "system/host.h"

int16_t gfx_select_display(int16_t display) {
  if (display != 5) return -1;
  return host_open_display() ? 0 : -2;
}

int16_t gfx_set_mode(int16_t mode) {
  if (mode == 1) {
    gfx_reset();
    return 0;
  }
  if (mode == 0) {
    host_close_display();
    return 0;
  }
  return -1;
}

int16_t gfx_delay(int32_t delay_ms) {
  if (delay_ms > 0) kit_wait_until_ms(kit_now_ms() + static_cast<uint64_t>(delay_ms));
  return 0;
}
