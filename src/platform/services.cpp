// The mouse driver, the keyboard BIOS, the VGA registers and the timer vector over the host.
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/gfx.h"
#include "platform/host.h"
#include "platform/poll.h"
#include "platform/poll_internal.h"

int16_t mouse_present = 0;
int16_t mouse_x = 0;
int16_t mouse_y = 0;

namespace {

// --- mouse -------------------------------------------------------------------------------

struct Mouse {
  int16_t min_x = 0, max_x = screen_width - 1;
  int16_t min_y = 0, max_y = screen_height - 1;
  int16_t host_x = 0, host_y = 0;  // where the host last saw the pointer, unclamped
  int16_t buttons = 0;
  std::array<uint16_t, 3> presses{};
  // The driver's own counter: the pointer shows at 0, each hide takes one off, each show
  // adds one back up to 0.
  int driver_counter = -1;
  uint16_t level = 0;  // the program's pointer level beside the driver's counter
  int16_t reported_buttons = 0;
  // Buttons pressed since the last mouse_state: a click whose press and release arrive in
  // one pump still reads as down once, or a quick click would be lost.
  int16_t unreported_presses = 0;
};

Mouse mouse;

void driver_show() {
  if (mouse.driver_counter < 0) ++mouse.driver_counter;
}

void driver_hide() { --mouse.driver_counter; }

// --- keyboard ----------------------------------------------------------------------------

constexpr int key_buffer_size = 15;  // the BIOS ring holds 16 words, one always free

struct Keyboard {
  std::array<uint16_t, key_buffer_size> codes{};
  int head = 0;
  int count = 0;
  int pending_scan = -1;  // the second read of an extended key
  int16_t shift_flags = 0;
};

Keyboard keyboard;

bool key_available() { return keyboard.pending_scan >= 0 || keyboard.count > 0; }

// --- timer -------------------------------------------------------------------------------

void system_tick() {}  // the system's own handler at the bottom of the chain

TickHandler timer_vector = system_tick;

}  // namespace

int16_t mouse_reset() {
  mouse_present = host_mouse_available() ? 1 : 0;
  mouse.min_x = 0;
  mouse.max_x = screen_width - 1;
  mouse.min_y = 0;
  mouse.max_y = screen_height - 1;
  mouse.presses.fill(0);
  mouse.driver_counter = -1;
  mouse.level = 0;
  return mouse_present;
}

void mouse_set_x_range(int16_t min_x, int16_t max_x) {
  mouse.min_x = std::min(min_x, max_x);
  mouse.max_x = std::max(min_x, max_x);
}

void mouse_set_y_range(int16_t min_y, int16_t max_y) {
  mouse.min_y = std::min(min_y, max_y);
  mouse.max_y = std::max(min_y, max_y);
}

void mouse_show() {
  if (mouse.level == 0 || mouse.level == 1) driver_show();
  mouse.level = static_cast<uint16_t>(mouse.level + 1);
  if (mouse.level > 1) mouse.level = 1;
}

void mouse_hide() {
  if (mouse.level != 0) driver_hide();
  mouse.level = static_cast<uint16_t>(mouse.level - 1);
}

uint16_t mouse_pointer_level() { return mouse.level; }

bool mouse_pointer_visible() { return mouse_present != 0 && mouse.driver_counter == 0; }

int16_t mouse_state() {
  poll_for_query();
  const int16_t x = std::clamp(mouse.host_x, mouse.min_x, mouse.max_x);
  const int16_t y = std::clamp(mouse.host_y, mouse.min_y, mouse.max_y);
  const int16_t buttons = static_cast<int16_t>(mouse.buttons | mouse.unreported_presses);
  mouse.unreported_presses = 0;
  poll_query_result(x != mouse_x || y != mouse_y || buttons != mouse.reported_buttons);
  mouse_x = x;
  mouse_y = y;
  mouse.reported_buttons = buttons;
  return buttons;
}

int16_t mouse_press_count(int16_t button) {
  poll_for_query();
  if (button < 0 || button >= static_cast<int16_t>(mouse.presses.size())) {
    poll_query_result(false);
    return 0;
  }
  const uint16_t presses = std::exchange(mouse.presses[static_cast<size_t>(button)], 0);
  poll_query_result(presses > 0);
  return static_cast<int16_t>(std::min<uint16_t>(presses, 32767));
}

int16_t kbd_shift_state() { return keyboard.shift_flags; }

int16_t kbd_key_waiting() {
  poll_for_query();
  const bool waiting = key_available();
  poll_query_result(waiting);
  return waiting ? 1 : 0;
}

int16_t kbd_read_key() {
  if (keyboard.pending_scan >= 0)
    return static_cast<int16_t>(std::exchange(keyboard.pending_scan, -1));
  kit_poll(false);
  while (keyboard.count == 0) {
    if (kit_quit_requested()) return 0;
    kit_poll(true);
  }
  const uint16_t code = keyboard.codes[static_cast<size_t>(keyboard.head)];
  keyboard.head = (keyboard.head + 1) % key_buffer_size;
  --keyboard.count;
  if ((code & 0xFF) == 0) {
    keyboard.pending_scan = code >> 8;
    return 0;
  }
  return static_cast<int16_t>(code & 0xFF);
}

// The presented colour n is always palette entry n: identity is the only mapping the host
// ever shows, so there is nothing to set.
void vga_identity_attributes() {}

void vga_set_dac_block(const uint8_t (*table)[3], int16_t first, int16_t count) {
  if (!table) return;
  for (int i = 0; i < count; ++i) {
    const int entry = first + i;
    if (entry < 0 || entry > 15) continue;
    gfx_set_palette_entry(static_cast<int16_t>(entry), table[i][0], table[i][1], table[i][2]);
  }
}

TickHandler timer_get_vector() { return timer_vector; }

void timer_set_vector(TickHandler handler) { timer_vector = handler ? handler : system_tick; }

// --- what the host delivers ---------------------------------------------------------------

void host_input_key(uint16_t bios_code) {
  poll_note_input();
  if (bios_code == 0) return;
  if (keyboard.count == key_buffer_size) return;  // full: the BIOS drops the key
  keyboard.codes[static_cast<size_t>((keyboard.head + keyboard.count) % key_buffer_size)] =
      bios_code;
  ++keyboard.count;
}

void host_input_shift(int16_t shift_flags) {
  if (shift_flags == keyboard.shift_flags) return;
  poll_note_input();
  keyboard.shift_flags = shift_flags;
}

void host_input_mouse_move(int16_t x, int16_t y) {
  if (x == mouse.host_x && y == mouse.host_y) return;
  poll_note_input();
  mouse.host_x = x;
  mouse.host_y = y;
}

void host_input_mouse_button(int16_t button, bool down) {
  if (button < 0 || button > 2) return;
  poll_note_input();
  const int16_t bit = static_cast<int16_t>(1 << button);
  if (down && !(mouse.buttons & bit)) {
    uint16_t& presses = mouse.presses[static_cast<size_t>(button)];
    if (presses < 65535) ++presses;
    mouse.unreported_presses = static_cast<int16_t>(mouse.unreported_presses | bit);
  }
  mouse.buttons = static_cast<int16_t>(down ? (mouse.buttons | bit) : (mouse.buttons & ~bit));
}
