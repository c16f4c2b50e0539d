// The mouse and the keyboard as the game's waits use them.
#pragma once

#include "input/mouse.h"

constexpr int left_button = 1;  // mouse_state's bit for the left button

inline bool ui_left_button_down() {
  return mouse_present != 0 && (mouse_state() & left_button) != 0;
}

// Hides the pointer, when there is one, while the drawing in its scope goes on.
class PointerHidden {
 public:
  PointerHidden() {
    if (mouse_present != 0) mouse_hide();
  }
  ~PointerHidden() {
    if (mouse_present != 0) mouse_show();
  }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
};

// Keys typed ahead are dropped, so they cannot answer a question asked later.
void ui_discard_keys();
// Spins on the mouse (which yields to the host) until the left button is up or a quit request.
void ui_wait_button_released();
// One key as a BIOS code: an extended key's 0 and scan code read as one code, scan * 256.
int ui_read_bios_key();
