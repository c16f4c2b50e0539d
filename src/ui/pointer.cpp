/*
 * Clears stale keys and button presses, and folds two-part extended keys into one code.
 */
#include "ui/pointer.h"

#include "input/keyboard.h"
#include "kit/poll.h"

void ui_discard_keys() {
  while (kbd_key_waiting()) kbd_read_key();
}

void ui_wait_button_released() {
  while (ui_left_button_down() && !kit_quit_requested()) {
  }
}

int ui_read_bios_key() {
  const int first = kbd_read_key() & 0xFF;
  if (first != 0) return first;
  // Scan code 0x48 becomes 0x4800.
  return (kbd_read_key() & 0xFF) << 8;
}
