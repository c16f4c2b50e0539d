// The keyboard BIOS over the host: the ring of key codes and the shift flags.
#include "input/keyboard.h"

#include <array>
#include <cstddef>
#include <utility>

#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "system/host.h"

namespace {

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

}  // namespace

int kbd_shift_state() { return keyboard.shift_flags; }

int kbd_key_waiting() {
  kit_poll_for_query(key_available());
  const bool waiting = key_available();
  kit_poll_query_result(waiting);
  return waiting ? 1 : 0;
}

int kbd_read_key() {
  if (keyboard.pending_scan >= 0) return std::exchange(keyboard.pending_scan, -1);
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
  return code & 0xFF;
}

// --- what the host delivers ---------------------------------------------------------------

void kbd_host_key(uint16_t bios_code) {
  kit_poll_note_input();
  if (bios_code == 0) return;
  if (keyboard.count == key_buffer_size) return;  // full: the BIOS drops the key
  keyboard.codes[static_cast<size_t>((keyboard.head + keyboard.count) % key_buffer_size)] =
      bios_code;
  ++keyboard.count;
}

void kbd_host_shift(int16_t shift_flags) {
  if (shift_flags == keyboard.shift_flags) return;
  kit_poll_note_input();
  keyboard.shift_flags = shift_flags;
}

void kbd_text_entry(bool open) { host_text_entry(open); }
