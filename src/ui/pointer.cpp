/*
 * Drains waiting keys, waits out a held left button, and folds the two reads of an extended key
 * into one code.
 */
#include "ui/pointer.h"

#include "input/keyboard.h"
#include "kit/poll.h"

void discard_keys() {
  while (kbd_key_waiting()) kbd_read_key();
}

void wait_button_released() {
  while (left_button_down() && !kit_quit_requested()) {
  }
}

int read_bios_key() {
  const int first = kbd_read_key() & 0xFF;
  if (first != 0) return first;
  return (kbd_read_key() & 0xFF) << 8;
}
